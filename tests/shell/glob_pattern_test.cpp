#include "shell/glob_pattern.hpp"

#include <gtest/gtest.h>

namespace caseloom {
namespace {

TEST(GlobPattern, CompilesWellFormedPatternsOnly) {
    const auto main = shell::GlobPattern::compile("main");
    ASSERT_TRUE(main.has_value());
    EXPECT_TRUE(main->matches("main"));
    EXPECT_FALSE(main->matches("main2"));
    const auto any = shell::GlobPattern::compile("win-[!x]*");
    ASSERT_TRUE(any.has_value());
    EXPECT_TRUE(any->matches("win-a/b"));
    EXPECT_FALSE(any->matches("win-x"));
    for (const char* pattern : {"[main", "main\\", "a[]"}) {
        EXPECT_FALSE(shell::GlobPattern::compile(pattern).has_value()) << pattern;
    }
}

}  // namespace
}  // namespace caseloom
