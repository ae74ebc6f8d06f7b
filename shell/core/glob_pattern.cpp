/*
 * Compiles a glob pattern once into a flat list of elements, each either a star or a 256-bit set
 * of the bytes one text position accepts. read_class turns a bracket class into such a set,
 * drawing named classes from an ASCII-only table. compile_elements walks the pattern left to right
 * and stops at the first malformed part. matches then works from the elements alone, never from
 * the pattern text.
 */
#include "shell/core/glob_pattern.hpp"

#include <optional>

namespace caseloom::shell {
namespace {

using Element = GlobPattern::Element;
using ByteSet = std::bitset<256>;

// Casting to unsigned char makes bytes 0x80 to 0xFF index bits 128 to 255 instead of going
// negative.
unsigned char byte_at(std::string_view text, std::size_t at) {
    return static_cast<unsigned char>(text[at]);
}

bool in_range(int c, int low, int high) {
    return c >= low && c <= high;
}
bool is_upper(int c) {
    return in_range(c, 'A', 'Z');
}
bool is_lower(int c) {
    return in_range(c, 'a', 'z');
}
bool is_digit(int c) {
    return in_range(c, '0', '9');
}
bool is_alpha(int c) {
    return is_upper(c) || is_lower(c);
}
bool is_graph(int c) {
    return in_range(c, 0x21, 0x7e);
}

// The C locale's character classes, by the name between "[:" and ":]".
struct NamedClass {
    std::string_view name;
    bool (*contains)(int);
};
// Each entry tests one byte value. Bytes from 0x80 up fall in no class, and "space" covers the
// space plus tab through carriage return (0x09 to 0x0D).
constexpr NamedClass named_classes[] = {
    {"alnum", [](int c) { return is_alpha(c) || is_digit(c); }},
    {"alpha", is_alpha},
    {"blank", [](int c) { return c == ' ' || c == '\t'; }},
    {"cntrl", [](int c) { return c < 0x20 || c == 0x7f; }},
    {"digit", is_digit},
    {"graph", is_graph},
    {"lower", is_lower},
    {"print", [](int c) { return is_graph(c) || c == ' '; }},
    {"punct", [](int c) { return is_graph(c) && !is_alpha(c) && !is_digit(c); }},
    {"space", [](int c) { return c == ' ' || in_range(c, '\t', '\r'); }},
    {"upper", is_upper},
    {"xdigit", [](int c) { return is_digit(c) || in_range(c, 'a', 'f') || in_range(c, 'A', 'F'); }},
};

std::optional<ByteSet> named_class(std::string_view name) {
    for (const NamedClass& named : named_classes) {
        if (named.name != name) continue;
        ByteSet set;
        // Builds the set by asking the class about every byte value from 0 to 255; an unknown name
        // yields nothing, which read_class turns into an error.
        for (int c = 0; c < 256; ++c) set[static_cast<std::size_t>(c)] = named.contains(c);
        return set;
    }
    return std::nullopt;
}

// Whether a "[:", "[=" or "[." starts at `at` inside a class.
bool opens_bracket_item(std::string_view pattern, std::size_t at) {
    return pattern[at] == '[' && at + 1 < pattern.size() &&
           (pattern[at + 1] == ':' || pattern[at + 1] == '=' || pattern[at + 1] == '.');
}

// Reads the class whose "[" is at `open` into `set`; the position after its closing "]", or
// why the class is not one.
result<std::size_t> read_class(std::string_view pattern, std::size_t open, ByteSet& set) {
    const auto fail = [&](std::string_view why) {
        return std::unexpected("pattern \"" + std::string(pattern) + "\" " + std::string(why));
    };
    std::size_t at = open + 1;
    // Both "!" and "^" negate, but the negation is applied to the whole set only once the closing
    // "]" is reached.
    const bool negated = at < pattern.size() && (pattern[at] == '!' || pattern[at] == '^');
    if (negated) ++at;
    ByteSet members;
    // A "]" right after the opening (and its negation) is a member, not the end.
    for (bool first = true;; first = false) {
        if (at >= pattern.size()) return fail("has an unclosed character class");
        // Because of first, "[]a]" accepts "]" and "a", and "[!]]" accepts every byte except "]".
        if (pattern[at] == ']' && !first) break;
        if (opens_bracket_item(pattern, at)) {
            // For "[=" and "[." no name is looked up, so they always fail. For "[:" the name runs
            // to the next ":]", so "[[:digit:]x]" accepts the ten digits and "x".
            const std::size_t close = pattern.find(":]", at + 2);
            const auto named = pattern[at + 1] == ':' && close != std::string_view::npos
                                   ? named_class(pattern.substr(at + 2, close - at - 2))
                                   : std::nullopt;
            if (!named) {
                return fail("has \"" + std::string(pattern.substr(at, 2)) +
                            "\" in a character class without a known class name");
            }
            members |= *named;
            at = close + 2;
            continue;
        }
        // One byte, escaped or not, or a range of two such bytes.
        const auto read_byte = [&]() -> std::optional<unsigned char> {
            // A backslash makes the next byte literal; a backslash as the pattern's last byte
            // leaves nothing to read and is reported as an unclosed class.
            if (pattern[at] == '\\') ++at;
            if (at >= pattern.size()) return std::nullopt;
            return byte_at(pattern, at++);
        };
        const auto low = read_byte();
        if (!low) return fail("has an unclosed character class");
        unsigned char high = *low;
        // A "-" starts a range only when a byte other than "]" follows it, so in "[a-]" the "-" is
        // a member and the "]" closes the class.
        if (at + 1 < pattern.size() && pattern[at] == '-' && pattern[at + 1] != ']') {
            ++at;
            if (opens_bracket_item(pattern, at)) {
                return fail("has \"" + std::string(pattern.substr(at, 2)) +
                            "\" as the end of a range");
            }
            const auto end = read_byte();
            if (!end) return fail("has an unclosed character class");
            high = *end;
        }
        // c is unsigned int, so a range ending at 0xFF stops once c reaches 256; a reversed range
        // such as "[z-a]" adds no bytes.
        for (unsigned c = *low; c <= high; ++c) members.set(c);
    }
    set = negated ? ~members : members;
    return at + 1;
}

result<std::vector<Element>> compile_elements(std::string_view pattern) {
    std::vector<Element> elements;
    for (std::size_t at = 0; at < pattern.size();) {
        Element element;
        if (pattern[at] == '*') {
            ++at;
            // A run of stars becomes one element, so "a**b" compiles like "a*b".
            if (!elements.empty() && elements.back().star) continue;  // "**" is "*"
            element.star = true;
        } else if (pattern[at] == '?') {
            element.accepts.set();
            ++at;
        } else if (pattern[at] == '[') {
            const auto end = read_class(pattern, at, element.accepts);
            if (!end) return std::unexpected(end.error());
            at = *end;
        } else {
            // The increment steps past the backslash, and reaching the end there means nothing is
            // left to escape. Otherwise the next byte is taken literally, so "\*" accepts only
            // "*".
            if (pattern[at] == '\\' && ++at == pattern.size()) {
                return std::unexpected("pattern \"" + std::string(pattern) +
                                       "\" ends in an unescaped backslash");
            }
            element.accepts.set(byte_at(pattern, at++));
        }
        elements.push_back(element);
    }
    return elements;
}

}  // namespace

result<GlobPattern> GlobPattern::compile(std::string_view pattern) {
    auto elements = compile_elements(pattern);
    if (!elements) return std::unexpected(elements.error());
    return GlobPattern(std::string(pattern), std::move(*elements));
}

bool GlobPattern::matches(std::string_view text) const {
    // Left to right; on a mismatch, the last star takes one more byte and matching resumes
    // after it. Earlier stars never need to take more, so this is the whole search.
    std::size_t element = 0;
    std::size_t at = 0;
    std::optional<std::size_t> star;
    std::size_t star_text = 0;
    // Pattern "a*b" against text "axb": "a" matches, and the star is recorded with star_text 1.
    // "b" then fails on "x", so the star takes "x" and "b" is retried at position 2, where it
    // matches.
    while (at < text.size()) {
        if (element < elements_.size() && elements_[element].star) {
            star = element++;
            star_text = at;
        } else if (element < elements_.size() && elements_[element].accepts[byte_at(text, at)]) {
            ++element;
            ++at;
        } else if (star) {
            element = *star + 1;
            at = ++star_text;
        } else {
            return false;
        }
    }
    while (element < elements_.size() && elements_[element].star) ++element;
    return element == elements_.size();
}

}  // namespace caseloom::shell
