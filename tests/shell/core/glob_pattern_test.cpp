// Glob patterns: what compiles, and matching equal to the C library's fnmatch (no flags, C
// locale) on every text fnmatch can see, whole texts with NUL bytes beyond it.
#include "shell/core/glob_pattern.hpp"

#include <fnmatch.h>

#include <gtest/gtest.h>

#include <random>

namespace caseloom {
namespace {

// With flags 0, '*' and '?' also match '/' and a leading '.'. c_str hands fnmatch the text only up
// to its first NUL byte.
bool fnmatch_matches(const std::string& pattern, const std::string& text) {
    return ::fnmatch(pattern.c_str(), text.c_str(), 0) == 0;
}

// Accepted forms include "]" first in a class, after "!" too, which is taken literally. So are an
// escaped "]", a trailing "-" in a class, "^" negation, named classes, and the empty pattern.
TEST(GlobPattern, CompilesWellFormedPatternsOnly) {
    for (const char* pattern : {"main", "win-[!x]*", "[]a]", "[!]a]", "[\\]]", "[a-]",
                                "[[:alpha:]_]*", "*.[ch]", "\\*", "[*?]", "", "*"}) {
        EXPECT_TRUE(shell::GlobPattern::compile(pattern).has_value()) << pattern;
    }
    const struct {
        const char* pattern;
        const char* error;
    } rejected[] = {
        {"[main", "pattern \"[main\" has an unclosed character class"},
        {"a[]", "pattern \"a[]\" has an unclosed character class"},
        {"[!]", "pattern \"[!]\" has an unclosed character class"},
        {"[a\\]", "pattern \"[a\\]\" has an unclosed character class"},
        {"[a-\\", "pattern \"[a-\\\" has an unclosed character class"},
        {"main\\", "pattern \"main\\\" ends in an unescaped backslash"},
        {"[[:alfa:]]",
         "pattern \"[[:alfa:]]\" has \"[:\" in a character class without a known "
         "class name"},
        {"[[=a=]]",
         "pattern \"[[=a=]]\" has \"[=\" in a character class without a known class "
         "name"},
        {"[[.a.]]",
         "pattern \"[[.a.]]\" has \"[.\" in a character class without a known class "
         "name"},
        {"[a-[:alpha:]]", "pattern \"[a-[:alpha:]]\" has \"[:\" as the end of a range"},
    };
    for (const auto& c : rejected) {
        const auto compiled = shell::GlobPattern::compile(c.pattern);
        ASSERT_FALSE(compiled.has_value()) << c.pattern;
        EXPECT_EQ(compiled.error(), c.error);
    }
}

// Each expected result is checked against both the compiled pattern and fnmatch, so the table is
// also a claim about fnmatch. The reversed range "[c-a]" matches nothing, "\xc3" is not alphabetic
// in the C locale, and "*" crosses newlines and slashes.
TEST(GlobPattern, MatchesLikeFnmatchOnFixedCases) {
    const struct {
        const char* pattern;
        const char* text;
        bool matches;
    } cases[] = {
        {"main", "main", true},
        {"main", "main2", false},
        {"main", "mai", false},
        {"win-[!x]*", "win-a/b", true},
        {"win-[!x]*", "win-x", false},
        {"*", "", true},
        {"*", "a/b/.c", true},
        {"?", "", false},
        {"?", "/", true},
        {"a*b*c", "axxbyyc", true},
        {"a*b*c", "axxbyy", false},
        {"*a*a*b", "aaaaab", true},
        {"[]a]", "]", true},
        {"[]a]", "a", true},
        {"[!]a]", "]", false},
        {"[!]a]", "b", true},
        {"[a-]", "-", true},
        {"[a-c]", "b", true},
        {"[c-a]", "b", false},
        {"[\\]]", "]", true},
        {"[\\!a]", "!", true},
        {"[^a]", "b", true},
        {"[^a]", "a", false},
        {"\\*", "*", true},
        {"\\*", "a", false},
        {"[*?]", "?", true},
        {"[[:digit:]]", "7", true},
        {"[[:digit:]x]", "x", true},
        {"[![:alpha:]]", "a", false},
        {"[[:space:]]", "\v", true},
        {"[[:punct:]]", "~", true},
        {"[[:alpha:]]", "\xc3", false},
        {"[\xc0-\xff]", "\xe4", true},
        {"https://*", "https://example.com\n/evil", true},
        {"http://*", "https://example.com/", false},
    };
    for (const auto& c : cases) {
        const auto pattern = shell::GlobPattern::compile(c.pattern);
        ASSERT_TRUE(pattern.has_value()) << c.pattern;
        EXPECT_EQ(pattern->matches(c.text), c.matches) << c.pattern << " / " << c.text;
        EXPECT_EQ(fnmatch_matches(c.pattern, c.text), c.matches) << c.pattern << " / " << c.text;
    }
}

// Random patterns of the pieces that matter, and texts both random and made to fit them.
TEST(GlobPattern, MatchesLikeFnmatchOnRandomCases) {
    // "*" is listed twice so it is drawn twice as often. The class names form real classes only
    // when they land inside brackets.
    const std::vector<std::string> pattern_pieces = {
        "a",    "b",    "/",         ".",         "*",         "*",         "?",        "[", "]",
        "!",    "^",    "-",         "\\",        ":",         "A",         "1",        " ", "\xc3",
        "\xa4", "\x7f", "[:alpha:]", "[:digit:]", "[:upper:]", "[:space:]", "[:punct:]"};
    // The text bytes mix pattern metacharacters, a tab, high bytes and letters outside the pattern
    // pieces, and hold no NUL, so fnmatch sees each whole text.
    const std::string text_bytes = "ab/.*?[]!^-\\:A1 \t\xc3\xa4\x7fzZ9";
    std::mt19937 random(1216);
    // The result is uniform in [0, count - 1]; count must not be zero.
    const auto pick = [&](std::size_t count) {
        return std::uniform_int_distribution<std::size_t>(0, count - 1)(random);
    };
    const auto random_text = [&](std::size_t length) {
        std::string text;
        for (std::size_t i = 0; i < length; ++i)
            text.push_back(text_bytes[pick(text_bytes.size())]);
        return text;
    };
    int compared = 0;
    int matched = 0;
    int patterns = 0;
    for (int round = 0; round < 20000; ++round) {
        std::string pattern;
        // A pattern has 0 to 8 pieces. Patterns that do not compile are skipped and not counted.
        for (std::size_t n = pick(9); n > 0; --n)
            pattern += pattern_pieces[pick(pattern_pieces.size())];
        const auto compiled = shell::GlobPattern::compile(pattern);
        if (!compiled) continue;
        ++patterns;
        for (int t = 0; t < 12; ++t) {
            std::string text;
            // Even rounds use a random text of 0 to 9 bytes; odd rounds build a text from the
            // pattern.
            if (t % 2 == 0) {
                text = random_text(pick(10));
            } else {
                // The pattern with its wildcards filled in: mostly a match.
                for (std::size_t i = 0; i < pattern.size(); ++i) {
                    if (pattern[i] == '*') {
                        text += random_text(pick(4));
                    } else if (pattern[i] == '?') {
                        text += random_text(1);
                    } else if (pattern[i] == '\\' && i + 1 < pattern.size()) {
                        text.push_back(pattern[++i]);
                    } else {
                        text.push_back(pattern[i]);
                    }
                }
            }
            // fnmatch is the reference for every text here.
            const bool expected = fnmatch_matches(pattern, text);
            EXPECT_EQ(compiled->matches(text), expected)
                << "pattern \"" << pattern << "\", text \"" << text << "\"";
            ++compared;
            matched += expected;
        }
    }
    // Enough of both outcomes that the comparison means something.
    EXPECT_GT(patterns, 5000);
    EXPECT_GT(matched, 10000);
    EXPECT_GT(compared - matched, 10000);
}

// The whole 9 bytes are compared, so "main" fails on "main\0evil", where fnmatch would see only
// "main". "main*" matches it, and "?" matches a single NUL byte.
TEST(GlobPattern, ComparesWholeTextsNulBytesIncluded) {
    const std::string nul_label("main\0evil", 9);
    const auto main = shell::GlobPattern::compile("main");
    ASSERT_TRUE(main.has_value());
    EXPECT_FALSE(main->matches(nul_label));
    const auto prefix = shell::GlobPattern::compile("main*");
    ASSERT_TRUE(prefix.has_value());
    EXPECT_TRUE(prefix->matches(nul_label));
    const auto any = shell::GlobPattern::compile("?");
    ASSERT_TRUE(any.has_value());
    EXPECT_TRUE(any->matches(std::string(1, '\0')));
}

TEST(GlobPattern, MatchesLongTextsWithoutRecursion) {
    // A megabyte of text and a pattern that fails only at the end: no depth of calls per byte.
    const std::string long_text(1 << 20, 'a');
    const auto pattern = shell::GlobPattern::compile("*a*a*b");
    ASSERT_TRUE(pattern.has_value());
    EXPECT_FALSE(pattern->matches(long_text));
    EXPECT_TRUE(pattern->matches(long_text + "b"));
}

}  // namespace
}  // namespace caseloom
