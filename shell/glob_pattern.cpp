#include "shell/glob_pattern.hpp"
#include "platform/result.hpp"

#include <fnmatch.h>

namespace caseloom::shell {
namespace {

// Position after the "]" that closes the class opened at `open`, or npos.
std::size_t class_end(std::string_view pattern, std::size_t open) {
    std::size_t at = open + 1;
    if (at < pattern.size() && (pattern[at] == '!' || pattern[at] == '^')) ++at;
    if (at < pattern.size() && pattern[at] == ']') ++at;  // a leading "]" is a member
    const std::size_t close = pattern.find(']', at);
    return close == std::string_view::npos ? close : close + 1;
}

}  // namespace

result<GlobPattern> GlobPattern::compile(std::string_view pattern) {
    for (std::size_t at = 0; at < pattern.size();) {
        if (pattern[at] == '\\') {
            if (at + 1 == pattern.size()) {
                return std::unexpected("pattern \"" + std::string(pattern) +
                                       "\" ends in an unescaped backslash");
            }
            at += 2;
        } else if (pattern[at] == '[') {
            const std::size_t end = class_end(pattern, at);
            if (end == std::string_view::npos) {
                return std::unexpected("pattern \"" + std::string(pattern) +
                                       "\" has an unclosed character class");
            }
            at = end;
        } else {
            ++at;
        }
    }
    return GlobPattern(std::string(pattern));
}

bool GlobPattern::matches(std::string_view text) const {
    // fnmatch needs a terminated string; labels and URLs are short.
    return ::fnmatch(pattern_.c_str(), std::string(text).c_str(), 0) == 0;
}

}  // namespace caseloom::shell
