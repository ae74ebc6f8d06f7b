/*
 * Checks that read_env tells apart an unset variable, one whose bytes are not valid text and one
 * set to the empty string, and that env_text keeps only the text case.
 */
#include "platform/env.hpp"
#include "tests/support/scoped_env.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace caseloom::platform {
namespace {

TEST(Environment, MissingInvalidAndEmptyAreThreeAnswers) {
    const testing::ScopedEnv empty("CASELOOM_TEST_EMPTY", "");
    const testing::ScopedEnv bad("CASELOOM_TEST_BAD", "a\xff");
    const testing::ScopedEnv missing("CASELOOM_TEST_MISSING");
    missing.unset();
    EXPECT_EQ(read_env("CASELOOM_TEST_MISSING").state, EnvValue::State::missing);
    EXPECT_EQ(read_env("CASELOOM_TEST_BAD").state, EnvValue::State::not_text);
    // The not_text answer still carries the raw bytes, while env_text turns both it and the
    // missing case into nullopt.
    EXPECT_EQ(read_env("CASELOOM_TEST_BAD").value, "a\xff");
    EXPECT_EQ(read_env("CASELOOM_TEST_EMPTY").state, EnvValue::State::text);
    EXPECT_EQ(env_text("CASELOOM_TEST_EMPTY"), std::optional<std::string>(""));
    EXPECT_EQ(env_text("CASELOOM_TEST_BAD"), std::nullopt);
    EXPECT_EQ(env_text("CASELOOM_TEST_MISSING"), std::nullopt);
}

}  // namespace
}  // namespace caseloom::platform
