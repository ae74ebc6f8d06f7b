#include "shell/core/web_address.hpp"
#include "shell/core/ascii.hpp"

#include <algorithm>
#include <charconv>

namespace caseloom::shell {
namespace {

using ascii::is_alpha;

bool is_forbidden_host_char(char c) {
    // Control bytes, space and these delimiters make a host invalid. Since "@", "[" and "]" are
    // among them, user information and bracketed IPv6 hosts are both rejected.
    return static_cast<unsigned char>(c) <= 0x20 || c == '#' || c == '/' || c == '<' || c == '>' ||
           c == '?' || c == '@' || c == '[' || c == '\\' || c == ']' || c == '^' || c == '|' ||
           c == '%';
}

}  // namespace

std::string lower_ascii(std::string_view text) {
    std::string out(text);
    std::ranges::transform(out, out.begin(), ascii::to_lower);
    return out;
}

bool is_valid_scheme(std::string_view scheme) {
    return !scheme.empty() && is_alpha(scheme.front()) && std::ranges::all_of(scheme, [](char c) {
        return ascii::is_alnum(c) || c == '+' || c == '-' || c == '.';
    });
}

std::string WebAddress::text() const {
    std::string out = scheme + "://" + host;
    if (port) out += ":" + std::to_string(*port);
    return out + path + rest;
}

result<WebAddress> parse_web_address(std::string_view text) {
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos || !is_valid_scheme(text.substr(0, colon))) {
        return std::unexpected("relative URL without a base");
    }
    WebAddress address;
    address.scheme = lower_ascii(text.substr(0, colon));
    std::string_view rest = text.substr(colon + 1);
    if (!rest.starts_with("//")) return std::unexpected("URL has no host");
    rest.remove_prefix(2);

    const std::size_t authority_end = rest.find_first_of("/?#");
    const std::string_view authority = rest.substr(0, authority_end);
    rest =
        authority_end == std::string_view::npos ? std::string_view() : rest.substr(authority_end);

    // The last ":" of the authority starts the port: "example.com:8080" gives host "example.com"
    // and port 8080.
    const std::size_t port_colon = authority.rfind(':');
    const std::string_view host = authority.substr(0, port_colon);
    if (host.empty()) return std::unexpected("empty host");
    if (std::ranges::any_of(host, is_forbidden_host_char)) {
        return std::unexpected("invalid international domain name");
    }
    address.host = lower_ascii(host);
    if (port_colon != std::string_view::npos) {
        const std::string_view digits = authority.substr(port_colon + 1);
        std::uint16_t port = 0;
        // from_chars writes into a 16-bit value, so "70000" fails as out of range and "8a" fails
        // on its leftover character, both reported as an invalid port. "host:" with no digits
        // leaves the port empty.
        const auto [end, error] =
            std::from_chars(digits.data(), digits.data() + digits.size(), port);
        if (!digits.empty() && (error != std::errc() || end != digits.data() + digits.size())) {
            return std::unexpected("invalid port number");
        }
        if (!digits.empty()) address.port = port;
    }

    const std::size_t path_end = rest.find_first_of("?#");
    address.path = std::string(rest.substr(0, path_end));
    if (address.path.empty()) address.path = "/";
    // The query and fragment keep their case and their leading "?" or "#".
    if (path_end != std::string_view::npos) address.rest = std::string(rest.substr(path_end));
    return address;
}

}  // namespace caseloom::shell
