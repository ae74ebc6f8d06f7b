/*
 * Checks the native path helpers on POSIX, where only the slash separates names.
 */
#include "platform/paths.hpp"

#include <gtest/gtest.h>

#include <filesystem>

namespace caseloom::platform {
namespace {

TEST(NativePathRules, JoinLastComponentAndEquality) {
    EXPECT_EQ(join_path("/home/a", "Velmora"), "/home/a/Velmora");
    EXPECT_EQ(join_path("/home/a/", "Velmora"), "/home/a/Velmora");
    // An empty base adds no separator, and the name itself is never split or normalised.
    EXPECT_EQ(join_path("", "Velmora"), "Velmora");
    EXPECT_EQ(join_path("/a", "lumatrace/log"), "/a/lumatrace/log");
    EXPECT_EQ(last_component("/home/a/Desktop/Velmora Support Log Files (a)/"),
              "Velmora Support Log Files (a)");
    // Neither the root nor a path ending in ".." has a last name.
    EXPECT_EQ(last_component("/"), "");
    EXPECT_EQ(last_component("/a/.."), "");
    // Equality ignores doubled and trailing slashes and "." components, but it keeps case.
    EXPECT_TRUE(paths_equal("/home/a//prefs/", "/home/a/prefs"));
    EXPECT_TRUE(paths_equal("/home/./a", "/home/a"));
    EXPECT_FALSE(paths_equal("/home/a", "home/a"));
    EXPECT_FALSE(paths_equal("/home/A", "/home/a"));
    EXPECT_FALSE(paths_equal("/home/a\\b", "/home/a/b"));  // a backslash is a name character here
}

TEST(NativePathText, InvalidUtf8InANameBecomesReplacementCharacters) {
    // The stray byte becomes one replacement character, and the rest of the path is kept.
    EXPECT_EQ(path_text("/tmp/Velmora Zantrel \xfe"), "/tmp/Velmora Zantrel \xef\xbf\xbd");
}

}  // namespace
}  // namespace caseloom::platform
