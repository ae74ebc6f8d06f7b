#include "shell/core/url_pattern.hpp"

#include "shell/core/glob_pattern.hpp"
#include "shell/core/web_address.hpp"

#include <algorithm>

namespace caseloom::shell {
namespace {

bool is_control(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7f;
}

}  // namespace

std::string with_lower_case_scheme_and_host(std::string_view text) {
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos || !is_valid_scheme(text.substr(0, colon))) {
        return std::string(text);
    }
    const std::string scheme = lower_ascii(text.substr(0, colon + 1));
    // Without "//" there is no authority, so only the scheme and its colon change: "MAILTO:Ann"
    // becomes "mailto:Ann".
    if (text.substr(colon + 1, 2) != "//") return scheme + std::string(text.substr(colon + 1));
    const std::size_t authority = colon + 3;
    const std::size_t authority_end = std::min(text.find_first_of("/?#", authority), text.size());
    // The host follows the user information's last "@" and ends at the port's ":", which
    // comes after any "]" of an IPv6 address.
    const std::string_view whole = text.substr(authority, authority_end - authority);
    const std::size_t at_sign = whole.rfind('@');
    const std::size_t host = at_sign == std::string_view::npos ? 0 : at_sign + 1;
    const std::size_t bracket = whole.rfind(']');
    const std::size_t port = std::min(
        whole.find(':', bracket == std::string_view::npos || bracket < host ? host : bracket),
        whole.size());
    return scheme + "//" + std::string(whole.substr(0, host)) +
           lower_ascii(whole.substr(host, port - host)) + std::string(whole.substr(port)) +
           std::string(text.substr(authority_end));
}

bool url_matches_pattern(std::string_view pattern, std::string_view url) {
    // Control characters are checked on the raw URL before any rewriting, and the pattern is
    // compiled anew on each call.
    if (std::ranges::any_of(url, is_control)) return false;
    const auto compiled = GlobPattern::compile(with_lower_case_scheme_and_host(pattern));
    return compiled && compiled->matches(with_lower_case_scheme_and_host(url));
}

}  // namespace caseloom::shell
