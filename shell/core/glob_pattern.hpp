#pragma once
// Glob patterns of window and web view labels and of URLs, with the meaning that fnmatch gives
// them without flags in the C locale: "*" any bytes ("/" too), "?" one byte, "[...]" one byte of
// a class (ranges, "!" or "^" negation, "[:alpha:]"-style names, "\" escapes), "\x" the byte x.
// Checked once when compiled, then matched without recursion over the whole text: a NUL byte
// is part of the text like any other.
#include "platform/result.hpp"

#include <bitset>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace caseloom::shell {

class GlobPattern {
  public:
    // The pattern, or why it is not one: an unclosed "[" class, a trailing lone "\", or a
    // "[:", "[=" or "[." inside a class that is not a known class name ("[=" and "[." are not
    // supported).
    static result<GlobPattern> compile(std::string_view pattern);

    bool matches(std::string_view text) const;
    const std::string& text() const { return pattern_; }

    // One element of the compiled pattern: a run of stars, or the bytes that one position
    // accepts.
    struct Element {
        bool star = false;
        std::bitset<256> accepts;
    };

  private:
    GlobPattern(std::string pattern, std::vector<Element> elements)
        : pattern_(std::move(pattern)), elements_(std::move(elements)) {}
    std::string pattern_;
    std::vector<Element> elements_;
};

}  // namespace caseloom::shell
