/*
 * Exercises `copy_dir_recursive` on trees built in a temporary folder. Each test compares
 * `snapshot` maps of relative path to content, or "<dir>" or "<link>", taken before and after a
 * copy. Together the cases pin down the contract. Missing parents of the destination are created.
 * Existing files are overwritten and unrelated ones are kept. The first failure stops the walk at
 * every level and nothing is undone. Links in the source are read as files, and links in the
 * destination are followed as folders. A destination inside the source is not copied into itself,
 * and depth is not bounded by the open-file limit.
 */
#include "src/folder_copy.hpp"
#include "platform/files.hpp"
#include "tests/support/limited_child.hpp"
#include "tests/support/temp_tree.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <utility>
#include <vector>

namespace caseloom {
namespace {

namespace fs = std::filesystem;
using testing::TempTree;

// Every entry under `root` by relative path: a file's content, or "<dir>".
std::map<std::string, std::string> snapshot(const fs::path& root) {
    std::map<std::string, std::string> entries;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const std::string relative = fs::relative(entry.path(), root).string();
        // The link test comes first because `is_directory` follows links, so a link to a folder
        // would otherwise be recorded as "<dir>". The iterator does not descend into such links by
        // default.
        if (entry.is_symlink()) {
            entries[relative] = "<link>";
        } else if (entry.is_directory()) {
            entries[relative] = "<dir>";
        } else {
            std::ostringstream content;
            // Binary mode and `rdbuf` keep NUL and carriage-return bytes exactly as stored.
            content << std::ifstream(entry.path(), std::ios::binary).rdbuf();
            entries[relative] = content.str();
        }
    }
    return entries;
}

TEST(CopyDirRecursive, CopiesANestedTreeIntoMissingParents) {
    TempTree tree;
    tree.file("src/a.log", "alpha");
    tree.file("src/.hidden", "h");
    tree.file("src/one/two/three/deep.log", "deep");
    // The length 7 keeps the embedded NUL, which a plain literal would cut off.
    tree.file("src/one/b.log", std::string("bin\0ary", 7));
    tree.dir("src/empty");

    // Neither "out" nor "out/x" exists beforehand.
    ASSERT_TRUE(copy_dir_recursive(tree.at("src"), tree.at("out/x/y")));

    EXPECT_EQ(snapshot(tree.at("out/x/y")), snapshot(tree.at("src")));
    // Checked on its own to show that the NUL byte survives the copy.
    EXPECT_EQ(snapshot(tree.at("out/x/y")).at("one/b.log"), std::string("bin\0ary", 7));
}

TEST(CopyDirRecursive, AnEmptySourceGivesAnEmptyDestination) {
    TempTree tree;
    tree.dir("src");
    ASSERT_TRUE(copy_dir_recursive(tree.at("src"), tree.at("out")));
    EXPECT_TRUE(fs::is_directory(tree.at("out")));
    EXPECT_TRUE(fs::is_empty(tree.at("out")));
}

// "sub/b.log" was longer before, so the expected "new b" shows the file is replaced whole, not
// overwritten in place. "keep.log" and "sub/keep.log" have no source and stay.
TEST(CopyDirRecursive, MergesIntoAnExistingTree) {
    TempTree tree;
    tree.file("src/a.log", "new a");
    tree.file("src/sub/b.log", "new b");
    tree.file("out/a.log", "old a");
    tree.file("out/keep.log", "kept");
    tree.file("out/sub/keep.log", "kept too");
    tree.file("out/sub/b.log", "old b, and longer than the new one");

    ASSERT_TRUE(copy_dir_recursive(tree.at("src"), tree.at("out")));

    const std::map<std::string, std::string> expected{
        {"a.log", "new a"},     {"keep.log", "kept"},         {"sub", "<dir>"},
        {"sub/b.log", "new b"}, {"sub/keep.log", "kept too"},
    };
    EXPECT_EQ(snapshot(tree.at("out")), expected);
}

// The destination is created before the source is opened, so it remains as an empty folder. The
// error text is the system message followed by its errno.
TEST(CopyDirRecursive, AMissingOrFileSourceFailsAfterCreatingTheDestination) {
    TempTree tree;
    tree.file("a-file", "x");
    const struct {
        const char* source;
        const char* error;
    } cases[] = {
        {"missing", "No such file or directory (os error 2)"},
        {"a-file", "Not a directory (os error 20)"},
    };
    for (const auto& c : cases) {
        const std::string destination = tree.at(std::string("out-") + c.source);
        const auto copied = copy_dir_recursive(tree.at(c.source), destination);
        ASSERT_FALSE(copied) << c.source;
        EXPECT_EQ(copied.error(), c.error);
        EXPECT_TRUE(fs::is_directory(destination));
        EXPECT_TRUE(fs::is_empty(destination));
    }
}

// Names of the entries of `folder` in listing order, split at `name`: those before it, those after.
std::pair<std::vector<std::string>, std::vector<std::string>> listed_around(
    const std::string& folder, const std::string& name) {
    // The test relies on the copy visiting entries in `list_dir` order. The entry named `name`
    // goes to neither side, and `value()` throws if the folder cannot be listed.
    std::pair<std::vector<std::string>, std::vector<std::string>> sides;
    bool seen = false;
    const auto entries = platform::list_dir(folder);
    for (const auto& entry : entries.value()) {
        if (entry.name == name)
            seen = true;
        else
            (seen ? sides.second : sides.first).push_back(entry.name);
    }
    return sides;
}

// Six files at each of two levels give entries both before and after the failing one, whatever
// order the system lists them in.
TEST(CopyDirRecursive, TheFirstFailureEndsTheCopyAtEveryLevelAndNothingIsUndone) {
    TempTree tree;
    for (const char* name : {"a", "b", "c", "d", "e", "f"}) {
        tree.file(std::string("src/") + name + ".log", name);
        tree.file(std::string("src/logs/") + name + ".log", name);
    }
    tree.file("src/logs/inner/x.log", "x");
    // A file where the copy needs the folder "inner": creating it fails two levels down.
    tree.file("out/logs/inner", "in the way");

    const auto copied = copy_dir_recursive(tree.at("src"), tree.at("out"));
    ASSERT_FALSE(copied);
    // Creating the folder "inner" where a file already stands gives EEXIST.
    EXPECT_EQ(copied.error(), "File exists (os error 17)");

    const auto out = snapshot(tree.at("out"));
    // The blocking file is kept: nothing the copy met or wrote is rolled back.
    EXPECT_EQ(out.at("logs/inner"), "in the way");
    const auto check_sides = [&](const std::string& folder, const std::string& failing,
                                 const std::string& prefix) {
        // Entries listed before the failing one were copied and those after were not. For example,
        // if "c.log" follows "logs" in the listing of "src", "out" has no "c.log".
        const auto [before, after] = listed_around(tree.at(folder), failing);
        for (const auto& name : before) EXPECT_TRUE(out.contains(prefix + name)) << name;
        for (const auto& name : after) EXPECT_FALSE(out.contains(prefix + name)) << name;
    };
    check_sides("src", "logs", "");
    check_sides("src/logs", "inner", "logs/");
}

TEST(CopyDirRecursive, LinksAreCopiedAsFilesAndNeverEnteredAsFolders) {
    TempTree tree;
    tree.file("target.log", "linked content");
    tree.dir("src");
    tree.link(tree.at("target.log"), "src/file-link.log");
    ASSERT_TRUE(copy_dir_recursive(tree.at("src"), tree.at("out")));
    // The link is read through, so the destination gets a regular file holding the target's bytes.
    EXPECT_FALSE(fs::is_symlink(tree.at("out/file-link.log")));
    EXPECT_EQ(snapshot(tree.at("out")).at("file-link.log"), "linked content");

    // A link to a folder (here: a loop back to the source) is a file copy that fails.
    tree.file("looping/a.log", "a");
    tree.link(tree.at("looping"), "looping/back");
    const auto copied = copy_dir_recursive(tree.at("looping"), tree.at("out-loop"));
    ASSERT_FALSE(copied);
    // "back" links to a folder, so opening it as a file gives EISDIR, and nothing under it is
    // copied.
    EXPECT_EQ(copied.error(), "Is a directory (os error 21)");
    EXPECT_FALSE(fs::exists(tree.at("out-loop/back/a.log")));
}

TEST(CopyDirRecursive, ADestinationInsideTheSourceIsNotCopiedIntoItself) {
    TempTree tree;
    tree.file("log/a.log", "a");
    tree.file("log/sub/b.log", "b");
    const auto source_before = snapshot(tree.at("log"));
    // Both destinations lie inside "log". The second also needs "sub/deeper" to be created inside
    // the source.
    for (const char* destination : {"log/copy", "log/sub/deeper/copy"}) {
        ASSERT_TRUE(copy_dir_recursive(tree.at("log"), tree.at(destination))) << destination;
        auto copied = snapshot(tree.at(destination));
        // Everything the source held, and nothing of the copy's own folder inside it.
        for (const auto& [name, content] : source_before)
            EXPECT_EQ(copied[name], content) << destination << ": " << name;
        // A name with "copy/" twice would mean the copy had gone on into its own output.
        for (const auto& [name, content] : copied)
            EXPECT_FALSE(name.find("copy/") != std::string::npos &&
                         name.find("copy/", name.find("copy/") + 1) != std::string::npos)
                << destination << ": " << name;
    }
    // Equal size as well as equal entries means the first copy holds nothing beyond the source.
    EXPECT_EQ(snapshot(tree.at("log/copy")).size(), source_before.size());
    // The sources' own files are as they were.
    EXPECT_EQ(snapshot(tree.at("log")).at("a.log"), "a");
    EXPECT_EQ(snapshot(tree.at("log")).at("sub/b.log"), "b");
}

// The destination and each sub-folder are created as existing folders are accepted: a link to a
// folder there is followed, whichever copy it is.
TEST(CopyDirRecursive, ALinkToAFolderInTheDestinationIsAnExistingFolder) {
    TempTree tree;
    tree.file("src/a.log", "a");
    tree.file("src/sub/b.log", "b");
    tree.file("elsewhere/kept.log", "kept");
    tree.dir("elsewhere/sub");
    tree.link(tree.at("elsewhere"), "support/copy");
    tree.link(tree.at("elsewhere/sub"), "support/copy2/sub");

    // The copy lands in "elsewhere", and the link itself stays a link.
    ASSERT_TRUE(copy_dir_recursive(tree.at("src"), tree.at("support/copy")));
    EXPECT_TRUE(fs::is_symlink(tree.at("support/copy")));
    EXPECT_EQ(snapshot(tree.at("elsewhere")),
              (std::map<std::string, std::string>{
                  {"a.log", "a"}, {"kept.log", "kept"}, {"sub", "<dir>"}, {"sub/b.log", "b"}}));
    // "sub" in "copy2" is a link to "elsewhere/sub", so "b.log" is written there, while "a.log"
    // goes into "copy2" itself.
    ASSERT_TRUE(copy_dir_recursive(tree.at("src"), tree.at("support/copy2")));
    EXPECT_EQ(snapshot(tree.at("elsewhere/sub")),
              (std::map<std::string, std::string>{{"b.log", "b"}}));
    EXPECT_EQ(snapshot(tree.at("support/copy2")).at("a.log"), "a");
}

// Each listing is read whole before the copy goes deeper, so a tree deeper than the number of
// files a process may have open is copied whole.
TEST(CopyDirRecursive, ATreeDeeperThanTheOpenFileLimitIsCopiedWhole) {
    TempTree tree;
    std::string deep = "src";
    // 300 levels against a limit of 64 open files: keeping a listing open at each level would run
    // out of descriptors long before the bottom.
    for (int level = 0; level < 300; ++level) deep += "/d";
    tree.file(deep + "/bottom.log", "bottom");
    tree.file("src/d/d/side.log", "side");
    EXPECT_TRUE(testing::true_in_child_limited(RLIMIT_NOFILE, 64, [&] {
        return copy_dir_recursive(tree.at("src"), tree.at("out")).has_value();
    }));
    EXPECT_EQ(snapshot(tree.at("out")), snapshot(tree.at("src")));
}

}  // namespace
}  // namespace caseloom
