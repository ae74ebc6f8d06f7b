// URL patterns: scheme and host without regard to case, the rest exactly, and no URL with a
// control character.
#include "shell/core/url_pattern.hpp"

#include <gtest/gtest.h>

namespace caseloom {
namespace {

TEST(UrlPattern, LowersSchemeAndHostOnly) {
    const struct {
        const char* text;
        const char* lowered;
    } cases[] = {
        {"HTTPS://EXAMPLE.COM/Path?Q=A#F", "https://example.com/Path?Q=A#F"},
        {"Http://User:PassWord@Example.COM:8080/X", "http://User:PassWord@example.com:8080/X"},
        {"http://[FE80::A]:80/", "http://[fe80::a]:80/"},
        {"HTTPS://Example.COM", "https://example.com"},
        {"MAILTO:Support@Example.COM", "mailto:Support@Example.COM"},
        {"Tel:+1-555", "tel:+1-555"},
        {"C:\\Users\\X", "c:\\Users\\X"},
        {"no scheme at all", "no scheme at all"},
        {"1http://A/", "1http://A/"},
        {"https://*.Example.com/*", "https://*.example.com/*"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(shell::with_lower_case_scheme_and_host(c.text), c.lowered) << c.text;
    }
}

TEST(UrlPattern, MatchesWithoutRegardToCaseOfSchemeAndHost) {
    const struct {
        const char* pattern;
        const char* url;
        bool matches;
    } cases[] = {
        {"https://*", "HTTPS://EXAMPLE.COM/", true},
        {"https://*", "hTTps://example.com/", true},
        {"https://example.com/*", "https://EXAMPLE.com/a", true},
        {"HTTPS://Example.com/*", "https://example.COM/a", true},
        {"https://example.com/Path", "https://example.com/path", false},
        {"mailto:*", "MAILTO:someone@example.com", true},
        {"http://*", "https://example.com/", false},
        // A control character anywhere: no pattern matches, however wide.
        {"https://*", "https://example.com\n/evil", false},
        {"https://*", "https://example.com/\r", false},
        {"*", "https://example.com/\t", false},
        {"*", "https://example.com/\x7f", false},
        {"[", "https://example.com/", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(shell::url_matches_pattern(c.pattern, c.url), c.matches)
            << c.pattern << " / " << c.url;
    }
    EXPECT_FALSE(shell::url_matches_pattern("*", std::string("https://example.com/\0x", 21)));
}

}  // namespace
}  // namespace caseloom
