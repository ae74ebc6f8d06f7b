#pragma once
// Absolute web addresses ("scheme://host[:port]/path"), as the development-server setting holds.
#include "platform/result.hpp"

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace caseloom::shell {

struct WebAddress {
    std::string scheme;  // lower case
    std::string host;    // lower case
    std::optional<std::uint16_t> port;
    std::string path;  // "/" at least
    std::string rest;  // query and fragment as written, with their "?" or "#"

    std::string text() const;
};

// `text` with the letters A–Z in lower case.
std::string lower_ascii(std::string_view text);

// A URL scheme: a letter, then letters, digits, "+", "-" or ".".
bool is_valid_scheme(std::string_view scheme);

// The address, or a description of what is wrong with `text`. Only absolute addresses with a
// host are accepted: a relative one has no base to resolve against.
result<WebAddress> parse_web_address(std::string_view text);

}  // namespace caseloom::shell
