#include "platform/error_text.hpp"
#include "platform/files.hpp"
#include "platform/paths.hpp"
#include "temp_dir.hpp"
#include "win32_test_support.hpp"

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

fs::path utf8_path(std::string_view text) {
    return fs::path(std::u8string(text.begin(), text.end()));
}

void write(const fs::path& path, const std::string& content) {
    std::ofstream(path, std::ios::binary) << content;
}

std::vector<WalkEntry> walked(const fs::path& root) {
    std::vector<WalkEntry> seen;
    walk_depth1(root, [&](const WalkEntry& e) {
        seen.push_back(e);
        return true;
    });
    return seen;
}

TEST_F(WindowsFiles, WalksListAndCopyNonAsciiNamesAsText) {
    const fs::path root = root_ / utf8_path("Programme ä");
    ASSERT_TRUE(create_dir_all(root / utf8_path("Zantrel 日本") / "sub").has_value());
    write(root / utf8_path("grüße.txt"), "x");

    const auto seen = walked(root);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].name, "Programme ä");
    EXPECT_TRUE(seen[0].is_dir);
    std::map<std::string, bool> types;
    for (std::size_t i = 1; i < seen.size(); ++i) {
        types[seen[i].name] = seen[i].is_dir;
        EXPECT_EQ(seen[i].path, root / utf8_path(seen[i].name));
    }
    EXPECT_EQ(types, (std::map<std::string, bool>{{"Zantrel 日本", true}, {"grüße.txt", false}}));
    EXPECT_EQ(list_dir(root).value().size(), 2u);
    EXPECT_EQ(path_text(root / utf8_path("grüße.txt")), path_text(root) + "\\grüße.txt");

    const fs::path copy = root / utf8_path("Kopie ö.txt");
    write(copy, "old content that is longer");
    ASSERT_TRUE(platform::copy_file(root / utf8_path("grüße.txt"), copy).has_value());
    EXPECT_EQ(read_file(copy).value(), "x");
    EXPECT_TRUE(path_exists(copy));
    EXPECT_FALSE(path_exists(root / "none"));

    ASSERT_TRUE(remove_file(copy).has_value());
    EXPECT_FALSE(path_exists(copy));
    ASSERT_TRUE(remove_dir_all(root).has_value());
    EXPECT_FALSE(path_exists(root));
    EXPECT_TRUE(walked(root).empty());
}

TEST_F(WindowsFiles, FailuresGiveTheSystemsText) {
    write(root_ / "file", "x");
    EXPECT_EQ(platform::copy_file(root_ / "none", root_ / "c").error(),
              os_error_text(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(read_file(root_ / "none").error(), os_error_text(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(list_dir(root_ / "none").error(), os_error_text(ERROR_PATH_NOT_FOUND));
    EXPECT_EQ(remove_file(root_ / "none").error(), os_error_text(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(remove_dir_all(root_ / "file").error(), os_error_text(ERROR_DIRECTORY));
    EXPECT_EQ(create_dir_all(root_ / "file").error(), os_error_text(ERROR_ALREADY_EXISTS));
    EXPECT_TRUE(create_dir_all(root_ / "x" / "y").has_value());
    EXPECT_TRUE(create_dir_all(root_ / "x" / "y").has_value());  // an existing folder is fine
}

TEST_F(WindowsFiles, LastWriteTimeIsTheFilesOwn) {
    const fs::path file = root_ / utf8_path("zeit ä.txt");
    write(file, "x");
    // 2021-06-01 12:00:00 UTC in 100 ns steps from 1601.
    const std::int64_t ticks = (1622548800LL * 10'000'000) + 116444736000000000LL;
    const FILETIME time{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
    {
        const HANDLE handle = ::CreateFileW(file.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr,
                                            OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(handle, INVALID_HANDLE_VALUE);
        ::SetFileTime(handle, nullptr, nullptr, &time);
        ::CloseHandle(handle);
    }
    EXPECT_EQ(platform::last_write_time(file).value(),
              std::chrono::system_clock::from_time_t(1622548800));
    EXPECT_EQ(platform::last_write_time(root_ / "none").error(),
              os_error_text(ERROR_FILE_NOT_FOUND));
}

TEST_F(WindowsFiles, LinksToFoldersAreNoFolders) {
    if (testing::under_wine())
        GTEST_SKIP() << "Wine's CreateSymbolicLinkW reports success and makes nothing";
    fs::create_directory(root_ / "folder");
    ASSERT_TRUE(::CreateSymbolicLinkW(
        (root_ / "link").c_str(), (root_ / "folder").c_str(),
        SYMBOLIC_LINK_FLAG_DIRECTORY | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE));
    std::map<std::string, bool> types;
    for (const auto& entry : walked(root_)) types[entry.name] = entry.is_dir;
    EXPECT_FALSE(types.at("link"));
    EXPECT_TRUE(types.at("folder"));
    const auto own = walked(root_ / "link");
    ASSERT_FALSE(own.empty());
    EXPECT_FALSE(own[0].is_dir);
    ASSERT_TRUE(remove_dir_all(root_ / "folder").has_value());
}

}  // namespace
}  // namespace caseloom::platform
