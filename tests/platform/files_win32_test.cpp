#include "platform/error_text.hpp"
#include "platform/files.hpp"
#include "platform/paths.hpp"
#include "temp_dir.hpp"
#include "win32_test_support.hpp"

#include "tests/support/utf8_paths.hpp"

#include <gtest/gtest.h>

#include <windows.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace caseloom::platform {
namespace {

namespace fs = std::filesystem;

using WindowsFiles = testing::TempDir;

using testing::utf8_path;
using testing::utf8_text;

void write(const std::string& path, const std::string& content) {
    std::ofstream(utf8_path(path), std::ios::binary) << content;
}

std::vector<WalkEntry> walked(const std::string& root) {
    std::vector<WalkEntry> seen;
    walk_depth1(root, [&](const WalkEntry& e) {
        seen.push_back(e);
        return true;
    });
    return seen;
}

TEST_F(WindowsFiles, WalksAndListsNonAsciiNamesAsText) {
    const std::string base = utf8_text(root_);
    const std::string root = join_path(base, "Programme ä");
    ASSERT_TRUE(create_dir_all(join_path(join_path(root, "Zantrel 日本"), "sub")).has_value());
    EXPECT_TRUE(create_dir_all(join_path(root, "Zantrel 日本")).has_value());  // existing is fine
    write(join_path(root, "grüße.txt"), "x");

    const auto seen = walked(root);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].name, "Programme ä");
    EXPECT_TRUE(seen[0].is_dir);
    std::map<std::string, bool> types;
    for (std::size_t i = 1; i < seen.size(); ++i) {
        types[seen[i].name] = seen[i].is_dir;
        EXPECT_EQ(seen[i].path, join_path(root, seen[i].name));
    }
    EXPECT_EQ(types, (std::map<std::string, bool>{{"Zantrel 日本", true}, {"grüße.txt", false}}));
    EXPECT_EQ(list_dir(root).value().size(), 2u);
    // The names are the ones meant, as the rest of the system sees them.
    EXPECT_TRUE(fs::is_directory(utf8_path(join_path(root, "Zantrel 日本"))));
    EXPECT_TRUE(fs::is_regular_file(utf8_path(join_path(root, "grüße.txt"))));
    EXPECT_EQ(read_file(join_path(root, "grüße.txt")).value(), "x");
    EXPECT_TRUE(path_exists(join_path(root, "grüße.txt")));
    EXPECT_FALSE(path_exists(join_path(root, "none")));
    EXPECT_TRUE(walked(join_path(root, "none")).empty());
}

TEST_F(WindowsFiles, AnOpenFolderCopiesCreatesAndRemovesInsideItself) {
    const std::string base = utf8_text(root_);
    write(join_path(base, "quelle ä.txt"), "new");
    auto folder = Folder::open(base);
    ASSERT_TRUE(folder) << folder.error();
    {
        auto child = folder->create_child("Unterordner ö");
        ASSERT_TRUE(child) << child.error();
        EXPECT_TRUE(folder->create_child("Unterordner ö"));  // an existing folder is accepted
        EXPECT_EQ(identity_of(join_path(base, "Unterordner ö")).value(), child->identity());

        const std::string copy = join_path(join_path(base, "Unterordner ö"), "kopie ü.txt");
        write(copy, "old content that is longer");
        ASSERT_TRUE(child->copy_file_in(join_path(base, "quelle ä.txt"), "kopie ü.txt"));
        EXPECT_EQ(read_file(copy).value(), "new");

        // Renamed, the folder is still the one the copies go into.
        fs::rename(utf8_path(join_path(base, "Unterordner ö")),
                   utf8_path(join_path(base, "moved")));
        if (!testing::under_wine()) {
            const auto again = child->copy_file_in(join_path(base, "quelle ä.txt"), "again.txt");
            ASSERT_TRUE(again) << again.error();
            EXPECT_EQ(read_file(join_path(join_path(base, "moved"), "again.txt")).value(), "new");
            ASSERT_TRUE(child->remove_file("again.txt"));
            EXPECT_FALSE(path_exists(join_path(join_path(base, "moved"), "again.txt")));
        }  // Wine's GetFinalPathNameByHandleW keeps the name the folder was opened under.
        EXPECT_EQ(list_dir(join_path(base, "moved")).value().size(),
                  1u);  // no copy left under its own name
    }
    // (A folder still open goes when its last handle does: that is Windows' way.)
    ASSERT_TRUE(folder->remove_dir_all("moved"));
    EXPECT_FALSE(path_exists(join_path(base, "moved")));
}

TEST_F(WindowsFiles, FailuresGiveTheSystemsText) {
    const std::string base = utf8_text(root_);
    write(join_path(base, "file"), "x");
    fs::create_directory(utf8_path(join_path(base, "folder")));
    const auto folder = Folder::open(base).value();
    const std::string invalid = os_error_text(ERROR_INVALID_PARAMETER);
    EXPECT_EQ(folder.copy_file_in(join_path(base, "none"), "c").error(),
              os_error_text(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(folder.copy_file_in(join_path(base, "file"), "file").error(),
              invalid);  // onto itself
    EXPECT_EQ(folder.copy_file_in(join_path(base, "file"), "folder").error(),
              os_error_text(ERROR_ACCESS_DENIED));
    EXPECT_EQ(folder.copy_file_in(join_path(base, "folder"), "x").error(),
              os_error_text(ERROR_ACCESS_DENIED));
    EXPECT_EQ(folder.copy_file_in(join_path(base, "file"), "a\\b").error(), invalid);
    EXPECT_EQ(folder.create_child("file").error(), os_error_text(ERROR_ALREADY_EXISTS));
    EXPECT_EQ(folder.remove_dir_all("file").error(), os_error_text(ERROR_DIRECTORY));
    EXPECT_EQ(folder.remove_file("none").error(), os_error_text(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(Folder::open(join_path(base, "file")).error(), os_error_text(ERROR_DIRECTORY));
    EXPECT_EQ(read_file(join_path(base, "none")).error(), os_error_text(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(read_file(join_path(base, "folder")).error(), os_error_text(ERROR_ACCESS_DENIED));
    EXPECT_EQ(list_dir(join_path(base, "none")).error(), os_error_text(ERROR_PATH_NOT_FOUND));
    EXPECT_EQ(create_dir_all(join_path(base, "file")).error(), os_error_text(ERROR_ALREADY_EXISTS));
    const std::string cut = join_path(base, std::string("file") + '\0' + "junk");
    EXPECT_EQ(read_file(cut).error(), invalid);
    EXPECT_FALSE(path_exists(cut));
}

TEST_F(WindowsFiles, LastWriteTimeIsTheFilesOwnInWholeSeconds) {
    const std::string base = utf8_text(root_);
    const std::string file = join_path(base, "zeit ä.txt");
    write(file, "x");
    // 2021-06-01 12:00:00.5 UTC in 100 ns steps from 1601.
    const std::int64_t ticks = (1622548800LL * 10'000'000) + 5'000'000 + 116444736000000000LL;
    const FILETIME time{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
    {
        const HANDLE handle = ::CreateFileW(utf8_path(file).c_str(), FILE_WRITE_ATTRIBUTES, 0,
                                            nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(handle, INVALID_HANDLE_VALUE);
        ::SetFileTime(handle, nullptr, nullptr, &time);
        ::CloseHandle(handle);
    }
    EXPECT_EQ(platform::last_write_time(file).value(),
              std::chrono::sys_seconds(std::chrono::seconds(1622548800)));
    EXPECT_EQ(platform::last_write_time(join_path(base, "none")).error(),
              os_error_text(ERROR_FILE_NOT_FOUND));
}

TEST_F(WindowsFiles, LinksToFoldersAreNoFolders) {
    const std::string base = utf8_text(root_);
    if (testing::under_wine())
        GTEST_SKIP() << "Wine's CreateSymbolicLinkW reports success and makes nothing";
    fs::create_directory(utf8_path(join_path(base, "folder")));
    ASSERT_TRUE(::CreateSymbolicLinkW(
        utf8_path(join_path(base, "link")).c_str(), utf8_path(join_path(base, "folder")).c_str(),
        SYMBOLIC_LINK_FLAG_DIRECTORY | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE));
    std::map<std::string, bool> types;
    for (const auto& entry : walked(base)) types[entry.name] = entry.is_dir;
    EXPECT_FALSE(types.at("link"));
    EXPECT_TRUE(types.at("folder"));
    const auto own = walked(join_path(base, "link"));
    ASSERT_FALSE(own.empty());
    EXPECT_FALSE(own[0].is_dir);
    const auto folder = Folder::open(base).value();
    EXPECT_EQ(folder.remove_dir_all("link").error(), os_error_text(ERROR_DIRECTORY));
    EXPECT_EQ(folder.create_child("link").error(), os_error_text(ERROR_ALREADY_EXISTS));
    ASSERT_TRUE(folder.remove_file("link"));  // the link itself
    EXPECT_TRUE(path_exists(join_path(base, "folder")));
}

}  // namespace
}  // namespace caseloom::platform
