/*
 * Checks on Windows that read_env and env_text return non-ASCII, empty and very long values as
 * UTF-8 text, report an unset variable as missing, and flag a value holding an unpaired surrogate
 * as not_text.
 */
#include "platform/env.hpp"
#include "tests/support/scoped_env.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace caseloom::platform {
namespace {

TEST(WindowsEnvironment, MissingNotTextAndSetAreThreeAnswers) {
    const testing::ScopedEnv text("CASELOOM_TEST_TEXT", "Grüße ä 日本");
    const testing::ScopedEnv empty("CASELOOM_TEST_EMPTY", "");
    const testing::ScopedEnv bad("CASELOOM_TEST_BAD");
    bad.set_wide(std::wstring(L"a") + wchar_t(0xD800) + L"b");  // an unpaired surrogate
    const testing::ScopedEnv missing("CASELOOM_TEST_MISSING");
    missing.unset();
    // The value runs past 5000 bytes and ends in a multibyte character, so a read that was cut
    // short or split the last character would not compare equal.
    const testing::ScopedEnv long_value("CASELOOM_TEST_LONG", std::string(5000, 'v') + "ä");

    EXPECT_EQ(read_env("CASELOOM_TEST_TEXT").state, EnvValue::State::text);
    EXPECT_EQ(env_text("CASELOOM_TEST_TEXT"), std::optional<std::string>("Grüße ä 日本"));
    EXPECT_EQ(env_text("CASELOOM_TEST_EMPTY"), std::optional<std::string>(""));
    EXPECT_EQ(env_text("CASELOOM_TEST_LONG"),
              std::optional<std::string>(std::string(5000, 'v') + "ä"));
    EXPECT_EQ(read_env("CASELOOM_TEST_MISSING").state, EnvValue::State::missing);
    EXPECT_EQ(env_text("CASELOOM_TEST_MISSING"), std::nullopt);
    // The raw value covers the whole string, so the "b" after the bad unit survives.
    const EnvValue not_text = read_env("CASELOOM_TEST_BAD");
    EXPECT_EQ(not_text.state, EnvValue::State::not_text);
    EXPECT_EQ(not_text.value,
              "a\xED\xA0\x80"
              "b");  // the surrogate's own three bytes
    EXPECT_EQ(env_text("CASELOOM_TEST_BAD"), std::nullopt);
}

}  // namespace
}  // namespace caseloom::platform
