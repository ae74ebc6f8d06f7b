/*
 * Compiles the settings' regular expressions into a flat list of steps and searches text with it
 * in one pass. Parser reads the pattern by recursive descent (disjunction, alternative, term,
 * atom, quantifier) into Fragments. A Fragment is a vector of steps whose targets are offsets from
 * their own position, so fragments join by plain concatenation, and parse ends the list with a
 * match step. search advances every possible thread together: a StepSet holds the steps live at
 * one text position, follow closes it over splits, jumps and anchors, and each byte moves byte_set
 * steps into the next set.
 */
#include "shell/core/regex_pattern.hpp"
#include "shell/core/ascii.hpp"

#include <optional>
#include <string>

namespace caseloom::shell {
namespace {

using Step = RegexPattern::Step;
using ByteSet = std::bitset<256>;
using Fragment = std::vector<Step>;

// Bounds that no setting comes near, so that a pattern cannot make the automaton huge or the
// parser deep.
constexpr std::size_t max_steps = 20000;
// Bounds the recursion group → disjunction → group; the 65th nested "(" fails.
constexpr int max_group_depth = 64;
// Upper limit for each number in a "{}" repetition, checked digit by digit in number().
constexpr int max_repeat = 1000;

// Inclusive on both ends; with low above high the set stays empty.
ByteSet range_set(int low, int high) {
    ByteSet set;
    for (int c = low; c <= high; ++c) set.set(static_cast<std::size_t>(c));
    return set;
}

const ByteSet digits = range_set('0', '9');
const ByteSet word =
    range_set('0', '9') | range_set('A', 'Z') | range_set('a', 'z') | range_set('_', '_');
// '\t' through '\r' are bytes 9 to 13: tab, line feed, vertical tab, form feed and carriage
// return; then space.
const ByteSet white_space = range_set('\t', '\r') | range_set(' ', ' ');

Step byte_step(const ByteSet& bytes) {
    return Step{.kind = Step::Kind::byte_set, .bytes = bytes};
}

Step split(int first, int second) {
    return Step{.kind = Step::Kind::split, .first = first, .second = second};
}

Step jump(int to) {
    return Step{.kind = Step::Kind::jump, .first = to};
}

int size_of(const Fragment& fragment) {
    return static_cast<int>(fragment.size());
}

void append(Fragment& to, const Fragment& fragment) {
    to.insert(to.end(), fragment.begin(), fragment.end());
}

// `body` zero or more times, preferring more.
Fragment any_number_of(const Fragment& body) {
    // For a 3-step body: [split(1,5), b0, b1, b2, jump(-4)]. The split prefers the body at +1, or
    // skips to +5, just past the fragment; the jump at index 4 returns to the split at index 0.
    Fragment out{split(1, size_of(body) + 2)};
    append(out, body);
    out.push_back(jump(-(size_of(body) + 1)));
    return out;
}

// `body` or nothing, preferring `body`.
Fragment optional(const Fragment& body) {
    // The split prefers the body at +1; the other way, +size+1, lands just past the body.
    Fragment out{split(1, size_of(body) + 1)};
    append(out, body);
    return out;
}

class Parser {
  public:
    explicit Parser(std::string_view pattern) : pattern_(pattern) {}

    // Anything left after disjunction can only be ")": alternative stops only at "|" or ")", and
    // disjunction consumes each "|".
    result<Fragment> parse() {
        auto whole = disjunction();
        if (!whole) return whole;
        if (at_ < pattern_.size()) return fail("has an unmatched \")\"");
        whole->push_back(Step{.kind = Step::Kind::match});
        return whole;
    }

  private:
    std::unexpected<std::string> fail(std::string_view why) const {
        return std::unexpected("pattern \"" + std::string(pattern_) + "\" " + std::string(why));
    }

    bool at_end() const { return at_ >= pattern_.size(); }
    char peek() const { return pattern_[at_]; }
    bool take(char c) {
        if (at_end() || peek() != c) return false;
        ++at_;
        return true;
    }

    // Alternatives joined from the last: each tries its own way first, then the rest.
    result<Fragment> disjunction() {
        // A|B becomes [split(1, |A|+2), A…, jump(|B|+1), B…]. The jump at index |A|+1 lands at
        // |A|+2+|B|, the end. Joining from the last makes A|B|C into A|(B|C).
        std::vector<Fragment> alternatives;
        do {
            auto next = alternative();
            if (!next) return next;
            alternatives.push_back(std::move(*next));
        } while (take('|'));
        Fragment joined = std::move(alternatives.back());
        // Counts i down from size−2 to 0; with a single alternative the loop does not run and that
        // fragment is returned as it is.
        for (std::size_t i = alternatives.size() - 1; i-- > 0;) {
            Fragment out{split(1, size_of(alternatives[i]) + 2)};
            append(out, alternatives[i]);
            out.push_back(jump(size_of(joined) + 1));
            append(out, joined);
            if (out.size() > max_steps) return fail("is too large");
            joined = std::move(out);
        }
        return joined;
    }

    result<Fragment> alternative() {
        Fragment out;
        // An empty alternative, as in "a|" or "()", yields an empty fragment, which matches the
        // empty string.
        while (!at_end() && peek() != '|' && peek() != ')') {
            auto term = this->term();
            if (!term) return term;
            append(out, *term);
            if (out.size() > max_steps) return fail("is too large");
        }
        return out;
    }

    result<Fragment> term() {
        // Anchors compile to zero-width steps that follow() passes only at the text's start or
        // end.
        if (take('^')) return assertion(Step::Kind::at_start);
        if (take('$')) return assertion(Step::Kind::at_end);
        auto atom = this->atom();
        if (!atom) return atom;
        return quantified(std::move(*atom));
    }

    result<Fragment> assertion(Step::Kind kind) const {
        if (!at_end() && (peek() == '*' || peek() == '+' || peek() == '?' || peek() == '{'))
            return fail("repeats an anchor");
        return Fragment{Step{.kind = kind}};
    }

    result<Fragment> atom() {
        // Only reached from alternative's loop, which has checked for end of text, "|" and ")", so
        // this read is in range.
        const char c = pattern_[at_++];
        switch (c) {
            case '.':
                // Every one of the 256 bytes except line feed.
                return Fragment{byte_step(~range_set('\n', '\n'))};
            case '\\': {
                auto set = escape(false);
                if (!set) return std::unexpected(set.error());
                return Fragment{byte_step(*set)};
            }
            case '[':
                return character_class();
            case '(':
                return group();
            case '*':
            case '+':
            case '?':
            case '{':
                return fail("has a repetition with nothing to repeat");
            default:
                // Any other character stands for its own byte, including "]", "}" and bytes from
                // 0x80 up.
                return Fragment{byte_step(
                    range_set(static_cast<unsigned char>(c), static_cast<unsigned char>(c)))};
        }
    }

    result<Fragment> group() {
        // "(?:" is read like "("; groups only group, since nothing is captured. "(?" followed by
        // anything else is refused.
        if (take('?')) {
            if (!take(':')) return fail("has a look-around, which is not supported");
        }
        // depth_ counts the groups now open; it is restored before the result is checked, on
        // success and on failure.
        if (++depth_ > max_group_depth) return fail("nests its groups too deeply");
        auto inner = disjunction();
        --depth_;
        if (!inner) return inner;
        if (!take(')')) return fail("has an unclosed \"(\"");
        return inner;
    }

    // Reads exactly `count` hex digits and advances only on success: "\x41" gives 65, and "\x4" at
    // the end of the pattern fails.
    std::optional<int> hex_digits(int count) {
        if (at_ + static_cast<std::size_t>(count) > pattern_.size()) return std::nullopt;
        int value = 0;
        for (int i = 0; i < count; ++i) {
            const auto digit = ascii::hex_value(pattern_[at_ + static_cast<std::size_t>(i)]);
            if (!digit) return std::nullopt;
            value = value * 16 + *digit;
        }
        at_ += static_cast<std::size_t>(count);
        return value;
    }

    // After a "\": the bytes the escape stands for. In a class "\b" is a backspace.
    result<ByteSet> escape(bool in_class) {
        if (at_end()) return fail("ends in a lone \"\\\"");
        const char c = pattern_[at_++];
        const auto one = [](int byte) { return range_set(byte, byte); };
        switch (c) {
            case 'd':
                return digits;
            case 'D':
                return ~digits;
            case 'w':
                return word;
            case 'W':
                return ~word;
            case 's':
                return white_space;
            case 'S':
                return ~white_space;
            case 't':
                return one('\t');
            case 'n':
                return one('\n');
            case 'r':
                return one('\r');
            case 'f':
                return one('\f');
            case 'v':
                return one('\v');
            case '0':
                // "\0" followed by a digit would be an octal escape; a lone "\0" is the NUL byte.
                if (!at_end() && peek() >= '0' && peek() <= '9')
                    return fail("has an octal escape, which is not supported");
                return one(0);
            case 'x':
            case 'u': {
                const auto value = hex_digits(c == 'x' ? 2 : 4);
                if (!value) return fail("has an incomplete \"\\" + std::string(1, c) + "\" escape");
                // Only values up to 0x7F are accepted, each of which is one byte.
                if (*value > 0x7f) return fail("escapes a character beyond ASCII");
                return one(*value);
            }
            case 'b':
                if (in_class) return one('\b');
                return fail("has a word boundary, which is not supported");
            default:
                // Unknown letters and "\1"–"\9" (back-references) are refused; any other escaped
                // character stands for itself, as in "\." or "\-".
                if (ascii::is_alpha(c) || (c >= '1' && c <= '9'))
                    return fail("has the unknown escape \"\\" + std::string(1, c) + "\"");
                return one(static_cast<unsigned char>(c));
        }
    }

    // After a "[": members, ranges and escapes up to the closing "]". "[]" matches nothing and
    // "[^]" any byte, as in ECMAScript.
    result<Fragment> character_class() {
        // "^" directly after "[" negates. If "]" comes first, the loop below never runs, giving
        // "[]" an empty set and "[^]" every byte.
        const bool negated = take('^');
        ByteSet members;
        while (!take(']')) {
            if (at_end()) return fail("has an unclosed \"[\"");
            auto low = class_member();
            if (!low) return std::unexpected(low.error());
            // A "-" starts a range only when something other than "]" follows it. In "[a-]" the
            // "-" is read as the next member; in "[a-z]" low is 'a' and high is 'z'.
            if (at_ + 1 < pattern_.size() && peek() == '-' && pattern_[at_ + 1] != ']') {
                ++at_;
                auto high = class_member();
                if (!high) return std::unexpected(high.error());
                // Range ends must be single bytes, so "[\d-z]" fails rather than guessing a bound.
                if (!low->single || !high->single)
                    return fail("has a range with a class escape at an end");
                if (low->byte > high->byte) return fail("has a range out of order");
                members |= range_set(low->byte, high->byte);
            } else {
                members |= low->set;
            }
        }
        return Fragment{byte_step(negated ? ~members : members)};
    }

    struct ClassMember {
        ByteSet set;
        bool single;
        int byte;
    };

    result<ClassMember> class_member() {
        if (at_end()) return fail("has an unclosed \"[\"");
        ByteSet set;
        if (take('\\')) {
            auto escaped = escape(true);
            if (!escaped) return std::unexpected(escaped.error());
            set = *escaped;
        } else {
            set.set(static_cast<unsigned char>(pattern_[at_++]));
        }
        int byte = 0;
        while (byte < 256 && !set[static_cast<std::size_t>(byte)]) ++byte;
        return ClassMember{set, set.count() == 1, byte};
    }

    // Decimal digits only. It fails on no digits, and as soon as the value passes max_repeat, so
    // "{1001}" is refused and int never overflows.
    std::optional<int> number() {
        const std::size_t start = at_;
        int value = 0;
        while (!at_end() && peek() >= '0' && peek() <= '9') {
            value = value * 10 + (peek() - '0');
            if (value > max_repeat) return std::nullopt;
            ++at_;
        }
        if (at_ == start) return std::nullopt;
        return value;
    }

    result<Fragment> quantified(Fragment atom) {
        if (at_end()) return atom;
        int low = 0;
        std::optional<int> high;  // none: no upper bound
        if (take('*')) {
        } else if (take('+')) {
            low = 1;
        } else if (take('?')) {
            high = 1;
        } else if (take('{')) {
            const auto first = number();
            if (!first) return fail("has a malformed or too large \"{\" repetition");
            low = *first;
            high = low;
            // "{n}" is exact, "{n,}" has no upper bound, and "{n,m}" requires m ≥ n.
            if (take(',')) {
                high.reset();
                if (!at_end() && peek() != '}') {
                    high = number();
                    if (!high || *high < low)
                        return fail("has a malformed or too large \"{\" repetition");
                }
            }
            if (!take('}')) return fail("has a malformed or too large \"{\" repetition");
        } else {
            return atom;
        }
        // A lazy quantifier changes only which match is preferred; search reports only whether one
        // exists.
        take('?');  // a lazy repetition accepts the same texts
        // Refuses stacked quantifiers such as "a**" or "a{2}+", but "a*?" is accepted.
        if (!at_end() && (peek() == '*' || peek() == '+' || peek() == '?' || peek() == '{'))
            return fail("repeats a repetition");
        // The size is estimated before anything is built: `high` copies, or low+1 when unbounded
        // (the body of the loop). An atom of 10 steps with {0,1000} estimates 10×1001 steps,
        // within the limit.
        const std::size_t copies = static_cast<std::size_t>(high.value_or(low + 1));
        if (atom.size() * (copies + 1) > max_steps) return fail("is too large");
        Fragment out;
        // The `low` mandatory copies come first, one after another.
        for (int i = 0; i < low; ++i) append(out, atom);
        if (!high) {
            append(out, any_number_of(atom));
        } else {
            // The optional copies nest: (a(a(a)?)?)?, so each may follow only the one before.
            Fragment tail;
            // The tail is built from the inside out. For a{1,3}, i=1 gives [split, a], and i=2
            // wraps a plus that into [split, a, split, a], which is a(a(a)?)? after the mandatory
            // copy.
            for (int i = low; i < *high; ++i) {
                Fragment inner = atom;
                append(inner, tail);
                tail = optional(inner);
            }
            append(out, tail);
        }
        // Checked again on the real size, since each optional copy adds a split step the estimate
        // does not count.
        if (out.size() > max_steps) return fail("is too large");
        return out;
    }

    std::string_view pattern_;
    std::size_t at_ = 0;
    int depth_ = 0;
};

// The threads of the search: each a step, at most once per position.
class StepSet {
  public:
    // seen_ gives constant-time membership, and members_ keeps insertion order, so clear() resets
    // only the entries that were set.
    explicit StepSet(std::size_t steps) : seen_(steps, false) {}
    bool insert(std::size_t step) {
        if (seen_[step]) return false;
        seen_[step] = true;
        members_.push_back(step);
        return true;
    }
    void clear() {
        for (const std::size_t step : members_) seen_[step] = false;
        members_.clear();
    }
    const std::vector<std::size_t>& members() const { return members_; }

  private:
    std::vector<bool> seen_;
    std::vector<std::size_t> members_;
};

}  // namespace

result<RegexPattern> RegexPattern::compile(std::string_view pattern) {
    auto steps = Parser(pattern).parse();
    if (!steps) return std::unexpected(steps.error());
    return RegexPattern(std::move(*steps));
}

// current holds the threads at text position `at` and next those after reading its byte; pending
// is the work stack that follow() reuses on each call.
bool RegexPattern::search(std::string_view text) const {
    StepSet current(steps_.size());
    StepSet next(steps_.size());
    std::vector<std::size_t> pending;
    // Adds `from` and every step reachable from it without reading a byte; true once the match
    // step is reached.
    const auto follow = [&](StepSet& into, std::size_t from, std::size_t at) {
        // Depth-first with an explicit stack rather than recursion. A split pushes its second
        // target before its first, so the preferred way is explored first.
        pending.assign(1, from);
        bool matched = false;
        while (!pending.empty()) {
            const std::size_t step = pending.back();
            pending.pop_back();
            // A step already in the set is skipped, so loops through a body that can match
            // nothing, as in (a*)*, end.
            if (!into.insert(step)) continue;
            const Step& s = steps_[step];
            const auto to = [&](int offset) {
                pending.push_back(static_cast<std::size_t>(static_cast<long>(step) + offset));
            };
            switch (s.kind) {
                case Step::Kind::split:
                    to(s.second);
                    to(s.first);
                    break;
                case Step::Kind::jump:
                    to(s.first);
                    break;
                case Step::Kind::at_start:
                    // An anchor leads on to the next step only at position 0 or at text.size();
                    // anywhere else that thread ends.
                    if (at == 0) to(1);
                    break;
                case Step::Kind::at_end:
                    if (at == text.size()) to(1);
                    break;
                case Step::Kind::match:
                    matched = true;
                    break;
                // byte_set steps stay in the set as threads waiting for a byte; the main loop
                // advances them.
                case Step::Kind::byte_set:
                    break;
            }
        }
        return matched;
    };
    for (std::size_t at = 0;; ++at) {
        // A match may start at every position.
        if (follow(current, 0, at)) return true;
        // At text.size() there is no byte left to read, so only the empty-suffix check above could
        // still succeed.
        if (at == text.size()) return false;
        const auto byte = static_cast<unsigned char>(text[at]);
        for (const std::size_t step : current.members()) {
            const Step& s = steps_[step];
            // A byte_set step that accepts the byte moves its thread to the following step, closed
            // into `next`; the search stops at the first match reached.
            if (s.kind == Step::Kind::byte_set && s.bytes[byte] && follow(next, step + 1, at + 1))
                return true;
        }
        // After the swap, `next` holds the old set, and clear() resets only the steps it had
        // marked.
        std::swap(current, next);
        next.clear();
    }
}

}  // namespace caseloom::shell
