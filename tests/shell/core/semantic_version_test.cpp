#include "shell/core/semantic_version.hpp"

#include <gtest/gtest.h>

namespace caseloom {
namespace {

TEST(SemanticVersion, ParsesValidVersionsAndExplainsInvalidOnes) {
    EXPECT_EQ(shell::parse_semantic_version("0.1.0"), (shell::SemanticVersion{0, 1, 0, "", ""}));
    EXPECT_EQ(shell::parse_semantic_version("10.20.30-rc.1+build.007"),
              (shell::SemanticVersion{10, 20, 30, "rc.1", "build.007"}));
    for (const char* text : {"", "0.1", "0.1.0.0", "01.1.0", "0.1.x", "0.1.0-", "0.1.0-01",
                             "0.1.0+", "0.1.0-a..b", " 0.1.0", "99999999999999999999.0.0"}) {
        const auto version = shell::parse_semantic_version(text);
        ASSERT_FALSE(version.has_value()) << text;
        EXPECT_FALSE(version.error().empty()) << text;
    }
}

}  // namespace
}  // namespace caseloom
