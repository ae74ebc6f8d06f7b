#pragma once
// Regular expressions of the settings (the shell plug-in's open pattern): the ECMAScript syntax
// without back-references, look-arounds and word boundaries, over bytes, with "." matching any
// byte but a line feed. Compiled into a small automaton and searched in one pass over the text
// (time in proportion to text times pattern, no recursion per byte), so a hostile target of any
// length costs no stack.
#include "platform/result.hpp"

#include <bitset>
#include <expected>
#include <string_view>
#include <vector>

namespace caseloom::shell {

class RegexPattern {
  public:
    // The expression, or why it is not one this matcher reads.
    static result<RegexPattern> compile(std::string_view pattern);

    // Whether some part of `text` matches ("^" and "$" hold at its start and its end only).
    bool search(std::string_view text) const;

    // One step of the automaton; targets are relative to the step's own position.
    struct Step {
        enum class Kind { byte_set, split, jump, at_start, at_end, match } kind;
        int first = 1;   // split: the preferred way on; jump: where to
        int second = 1;  // split: the other way on
        std::bitset<256> bytes{};
    };

  private:
    explicit RegexPattern(std::vector<Step> steps) : steps_(std::move(steps)) {}
    std::vector<Step> steps_;
};

}  // namespace caseloom::shell
