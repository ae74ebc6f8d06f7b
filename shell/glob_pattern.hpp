#pragma once
// Glob patterns of window and web view labels and of URLs: checked once when compiled, then
// matched with the C library's fnmatch ("*" also matches "/").
#include "platform/result.hpp"

#include <expected>
#include <string>
#include <string_view>

namespace caseloom::shell {

class GlobPattern {
  public:
    // The pattern, or why it is not one: an unclosed "[" class or a trailing lone "\".
    static result<GlobPattern> compile(std::string_view pattern);

    bool matches(std::string_view text) const;
    const std::string& text() const { return pattern_; }

  private:
    explicit GlobPattern(std::string pattern) : pattern_(std::move(pattern)) {}
    std::string pattern_;
};

}  // namespace caseloom::shell
