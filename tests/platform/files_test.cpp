#include "platform/files.hpp"
#include "temp_dir.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace caseloom::platform {
namespace {

namespace fs = std::filesystem;

using Walk = testing::TempDir;

TEST_F(Walk, YieldsTheRootFirstThenEntriesWithTheirOwnTypes) {
    fs::create_directory(root_ / "folder");
    tree_.file("file", "x");
    fs::create_directory_symlink(root_ / "folder", root_ / "link");
    fs::create_symlink(root_ / "gone", root_ / "broken");
    std::vector<WalkEntry> seen;
    walk_depth1(root_, [&](const WalkEntry& e) {
        seen.push_back(e);
        return true;
    });
    ASSERT_EQ(seen.size(), 5u);
    EXPECT_EQ(seen[0].name, root_.filename().native());
    EXPECT_TRUE(seen[0].is_dir);
    std::map<std::string, bool> types;
    for (std::size_t i = 1; i < seen.size(); ++i) {
        types[seen[i].name] = seen[i].is_dir;
        EXPECT_EQ(seen[i].path, root_ / seen[i].name);
    }
    EXPECT_EQ(types, (std::map<std::string, bool>{
                         {"broken", false}, {"file", false}, {"folder", true}, {"link", false}}));

    // A root that is itself a link is listed, though its own entry is no folder.
    seen.clear();
    walk_depth1(root_ / "link", [&](const WalkEntry& e) {
        seen.push_back(e);
        return true;
    });
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_FALSE(seen[0].is_dir);
    EXPECT_EQ(seen[0].name, "link");

    seen.clear();
    walk_depth1(root_ / "missing", [&](const WalkEntry& e) {
        seen.push_back(e);
        return true;
    });
    EXPECT_TRUE(seen.empty());
}

using Files = testing::TempDir;

TEST_F(Files, CopyReplacesAndKeepsPermissions) {
    tree_.file("a", std::string(300000, 'x'));
    fs::permissions(root_ / "a",
                    fs::perms::owner_read | fs::perms::owner_write | fs::perms::owner_exec);
    tree_.file("b", "old content that is longer");
    ASSERT_TRUE(platform::copy_file(root_ / "a", root_ / "b").has_value());
    EXPECT_EQ(read_file(root_ / "b").value(), std::string(300000, 'x'));
    EXPECT_EQ(fs::status(root_ / "b").permissions() & fs::perms::owner_exec, fs::perms::owner_exec);
    EXPECT_EQ(platform::copy_file(root_ / "none", root_ / "c").error(),
              "No such file or directory (os error 2)");
    EXPECT_EQ(read_file(root_ / "none").error(), "No such file or directory (os error 2)");
    tree_.file("file", "x");
    EXPECT_EQ(create_dir_all(root_ / "file").error(), "File exists (os error 17)");
    EXPECT_TRUE(create_dir_all(root_ / "x" / "y" / "z").has_value());
    EXPECT_TRUE(create_dir_all(root_ / "x" / "y").has_value());
}

}  // namespace
}  // namespace caseloom::platform
