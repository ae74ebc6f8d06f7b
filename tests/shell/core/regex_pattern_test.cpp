// The settings' regular expressions: what compiles, and searches equal to std::regex's
// ECMAScript ones (on texts without "\r", which std::regex's "." also refuses), in one pass over
// texts of any length.
#include "shell/core/regex_pattern.hpp"

#include <gtest/gtest.h>

#include <random>
#include <regex>

namespace caseloom {
namespace {

std::optional<bool> std_regex_search(const std::string& pattern, const std::string& text) {
    try {
        return std::regex_search(text, std::regex(pattern));
    } catch (const std::regex_error&) {
        return std::nullopt;
    }
}

TEST(RegexPattern, SearchesLikeStdRegexOnFixedCases) {
    const struct {
        const char* pattern;
        const char* text;
        bool found;
    } cases[] = {
        {"^.*$", "anything at all", true},
        {"^.*$", "a\nb", false},
        {"^.*$", "", true},
        {"^a|b$", "axx", true},
        {"^a|b$", "xxb", true},
        {"^a|b$", "xbx", false},
        {"^(?:a|b)+$", "abba", true},
        {"^(?:a|b)+$", "abc", false},
        {"^a{2,3}$", "aaa", true},
        {"^a{2,3}$", "aaaa", false},
        {"^a{2}$", "aa", true},
        {"^a{2,}$", "aaaaa", true},
        {"^(a|ab)(c|bcd)(d*)$", "abcd", true},
        {"^[a-c]+\\d$", "cab7", true},
        {"^[^a-c]$", "d", true},
        {"^[^a-c]$", "b", false},
        {"^\\w+@\\w+\\.com$", "me@ex.com", true},
        {"^\\s*$", " \t\v\f", true},
        {"^[\\d.-]+$", "1.2-3", true},
        {"a\\.b", "a.b", true},
        {"a\\.b", "axb", false},
        {"[.]x", ".x", true},
        {"[.]x", "yx", false},
        {"^(a*)*$", "aaaa", true},
        {"^(a*)*b$", "aaaa", false},
        {"^https://.*$", "https://example.com\n/evil", false},
        {"^\\x41\\u0042$", "AB", true},
        {"^a+?$", "aaa", true},
    };
    for (const auto& c : cases) {
        const auto pattern = shell::RegexPattern::compile(c.pattern);
        ASSERT_TRUE(pattern.has_value()) << c.pattern << ": " << pattern.error();
        EXPECT_EQ(pattern->search(c.text), c.found) << c.pattern << " / " << c.text;
        EXPECT_EQ(std_regex_search(c.pattern, c.text), c.found) << c.pattern << " / " << c.text;
    }
}

TEST(RegexPattern, RefusesWhatItDoesNotRead) {
    const struct {
        const char* pattern;
        const char* error;
    } cases[] = {
        {"[", "pattern \"[\" has an unclosed \"[\""},
        {"(a", "pattern \"(a\" has an unclosed \"(\""},
        {"a)", "pattern \"a)\" has an unmatched \")\""},
        {"*a", "pattern \"*a\" has a repetition with nothing to repeat"},
        {"a**", "pattern \"a**\" repeats a repetition"},
        {"^*", "pattern \"^*\" repeats an anchor"},
        {"a\\", "pattern \"a\\\" ends in a lone \"\\\""},
        {"(a)\\1", "pattern \"(a)\\1\" has the unknown escape \"\\1\""},
        {"(?=a)", "pattern \"(?=a)\" has a look-around, which is not supported"},
        {"\\bword", "pattern \"\\bword\" has a word boundary, which is not supported"},
        {"[z-a]", "pattern \"[z-a]\" has a range out of order"},
        {"[\\d-z]", "pattern \"[\\d-z]\" has a range with a class escape at an end"},
        {"a{2", "pattern \"a{2\" has a malformed or too large \"{\" repetition"},
        {"a{1001}", "pattern \"a{1001}\" has a malformed or too large \"{\" repetition"},
        {"\\u00e4", "pattern \"\\u00e4\" escapes a character beyond ASCII"},
    };
    for (const auto& c : cases) {
        const auto compiled = shell::RegexPattern::compile(c.pattern);
        ASSERT_FALSE(compiled.has_value()) << c.pattern;
        EXPECT_EQ(compiled.error(), c.error);
    }
    // Bounds on size and depth instead of a huge automaton or a deep parse.
    EXPECT_FALSE(shell::RegexPattern::compile("(?:a{1000}){1000}").has_value());
    EXPECT_FALSE(shell::RegexPattern::compile(std::string(100, '(') + std::string(100, ')')));
    EXPECT_TRUE(shell::RegexPattern::compile(std::string(60, '(') + std::string(60, ')')));
}

TEST(RegexPattern, SearchesLikeStdRegexOnRandomCases) {
    const std::vector<std::string> pieces = {
        "a", "b", ".",   "*",   "+",   "?",   "|",   "(",     ")",    "(?:", "[",  "]", "[^", "-",
        "^", "$", "\\d", "\\w", "\\s", "\\.", "{2}", "{1,2}", "{0,}", "x",   "\n", "1", " "};
    const std::string text_bytes = "abx1 _.-\n";
    std::mt19937 random(1216);
    const auto pick = [&](std::size_t count) {
        return std::uniform_int_distribution<std::size_t>(0, count - 1)(random);
    };
    int compared = 0;
    int found = 0;
    for (int round = 0; round < 20000; ++round) {
        std::string pattern;
        for (std::size_t n = 1 + pick(7); n > 0; --n) pattern += pieces[pick(pieces.size())];
        const auto ours = shell::RegexPattern::compile(pattern);
        if (!ours) continue;
        for (int t = 0; t < 8; ++t) {
            std::string text;
            for (std::size_t n = pick(8); n > 0; --n)
                text.push_back(text_bytes[pick(text_bytes.size())]);
            const auto expected = std_regex_search(pattern, text);
            if (!expected) break;  // std::regex refuses a form that ECMAScript allows
            EXPECT_EQ(ours->search(text), *expected)
                << "pattern \"" << pattern << "\", text \"" << text << "\"";
            ++compared;
            found += *expected;
        }
    }
    EXPECT_GT(compared, 20000);
    EXPECT_GT(found, 5000);
    EXPECT_GT(compared - found, 5000);
}

TEST(RegexPattern, SearchesLongTextsInOnePass) {
    // The open pattern against targets far longer than any path; std::regex recurses per byte.
    const auto pattern = shell::RegexPattern::compile("^.*$");
    ASSERT_TRUE(pattern.has_value());
    const std::string long_target(1 << 20, 'a');
    EXPECT_TRUE(pattern->search(long_target));
    EXPECT_FALSE(pattern->search(long_target + "\n"));
    const auto alternatives = shell::RegexPattern::compile("^(?:a|ab|b)*c$");
    ASSERT_TRUE(alternatives.has_value());
    EXPECT_FALSE(alternatives->search(std::string(100000, 'a') + "b"));
}

}  // namespace
}  // namespace caseloom
