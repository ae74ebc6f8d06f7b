/*
 * Exercises the same file layer on Windows with UTF-8 paths holding non-ASCII names: walking,
 * listing, copying in place, removal, paths past the classic length limit, the long path form,
 * error texts, write times and folder links. Paths are built as UTF-8 text with join_path and
 * checked against the system through utf8_path, so a wrong conversion in either direction shows
 * up.
 */
#include "platform/error_text.hpp"
#include "platform/files.hpp"
#include "platform/paths.hpp"
#include "platform/wide_win32.hpp"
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

// Writes through the standard streams using the wide path from utf8_path, so the fixtures do not
// depend on the layer under test.
void write(const std::string& path, const std::string& content) {
    std::ofstream(utf8_path(path), std::ios::binary) << content;
}

// Collects every entry walk_depth1 yields, root first.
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
    // The result is the root plus its two children, and the root's name is its own last component.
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
    // A missing path is simply absent, and walking it yields nothing rather than an error.
    EXPECT_FALSE(path_exists(join_path(root, "none")));
    EXPECT_TRUE(walked(join_path(root, "none")).empty());
}

// Copying "new" onto a longer existing file keeps its identity and drops the old tail, so the file
// is overwritten in place. A copy to a new name leaves just the two files. remove_dir_all then
// takes a folder holding nested folders and files.
TEST_F(WindowsFiles, CopiesReplaceInPlaceAndRemovalsTakeEverything) {
    const std::string base = utf8_text(root_);
    write(join_path(base, "quelle ä.txt"), "new");
    const std::string folder = join_path(base, "Unterordner ö");
    ASSERT_TRUE(create_dir_all(folder));
    const std::string copy = join_path(folder, "kopie ü.txt");
    write(copy, "old content that is longer");
    const FileIdentity before = identity_of(copy).value();
    ASSERT_TRUE(platform::copy_file(join_path(base, "quelle ä.txt"), copy));
    EXPECT_EQ(read_file(copy).value(), "new");
    EXPECT_EQ(identity_of(copy).value(), before);
    ASSERT_TRUE(platform::copy_file(join_path(base, "quelle ä.txt"), join_path(folder, "neu.txt")));
    // Nothing but the copies is left in the folder.
    EXPECT_EQ(list_dir(folder).value().size(), 2u);

    write(join_path(join_path(folder, "tief"), "x.txt"), "x");
    ASSERT_TRUE(create_dir_all(join_path(join_path(folder, "tief"), "tiefer")));
    write(join_path(join_path(join_path(folder, "tief"), "tiefer"), "y.txt"), "y");
    ASSERT_TRUE(remove_file(join_path(folder, "neu.txt")));
    EXPECT_FALSE(path_exists(join_path(folder, "neu.txt")));
    ASSERT_TRUE(remove_dir_all(folder));
    EXPECT_FALSE(path_exists(folder));
    EXPECT_TRUE(expect_no_link(base));
}

// Wine takes paths of any length in any form: these show that the long form reaches the files
// and keeps the texts; that a default Windows needs it, only Windows shows.
TEST_F(WindowsFiles, PathsBeyondTheLimitAreFilesAsAnyOther) {
    // Nested folders are added until the UTF-8 path passes 400 bytes, beyond the classic
    // 260-character limit.
    std::string folder = utf8_text(root_);
    while (folder.size() < 400) folder = join_path(folder, "Ordner mit langem Namen ä");
    ASSERT_TRUE(create_dir_all(folder));
    const std::string source = join_path(folder, "quelle.txt");
    ASSERT_TRUE(write_file(source, "inhalt"));
    const std::string copy = join_path(folder, "kopie.txt");
    ASSERT_TRUE(platform::copy_file(source, copy));
    EXPECT_EQ(read_file(copy).value(), "inhalt");
    EXPECT_TRUE(path_exists(copy));
    EXPECT_EQ(list_dir(folder).value().size(), 2u);
    EXPECT_TRUE(last_write_time(copy).has_value());
    // Under the long path, a failure still gives the system's text for a missing file.
    EXPECT_EQ(read_file(join_path(folder, "fehlt.txt")).error(),
              os_error_text(ERROR_FILE_NOT_FOUND));
    ASSERT_TRUE(remove_file(copy));
    EXPECT_FALSE(path_exists(copy));
    // Removed from above, as a deep tree under a short name is.
    const std::string top = join_path(utf8_text(root_), "Ordner mit langem Namen ä");
    // Only the top folder's name is short, and remove_dir_all must still reach everything below
    // it.
    ASSERT_TRUE(remove_dir_all(top));
    EXPECT_FALSE(path_exists(top));
}

// long_form leaves paths within the limit alone. It makes long drive paths full, resolving . and
// .. and turning / into \, before adding \\?\, and it turns a UNC path into \\?\UNC\. Paths
// already in a prefixed form and relative paths are kept as they are.
TEST(WindowsLongForm, IsTheFullPathBehindTheLongPrefixBeyondTheLimitOnly) {
    const std::wstring deep(300, L'a');
    const struct {
        const char* label;
        std::wstring path;
        std::wstring form;
    } cases[] = {
        {"short drive path", L"C:\\short\\x.txt", L"C:\\short\\x.txt"},
        {"long drive path", L"C:\\" + deep, L"\\\\?\\C:\\" + deep},
        {"long, made full", L"C:/x/./y/../" + deep, L"\\\\?\\C:\\x\\" + deep},
        {"long UNC path", L"\\\\server\\share\\" + deep, L"\\\\?\\UNC\\server\\share\\" + deep},
        {"long, already in the long form", L"\\\\?\\C:\\" + deep, L"\\\\?\\C:\\" + deep},
        {"long device path", L"\\\\.\\C:\\" + deep, L"\\\\.\\C:\\" + deep},
        {"long relative path", L"rel\\" + deep, L"rel\\" + deep},
    };
    for (const auto& c : cases) EXPECT_EQ(long_form(c.path), c.form) << c.label;
}

// Each failing call returns os_error_text of the Windows error: a missing file is not found, a
// copy onto itself is an invalid parameter, and a folder as copy source or destination is denied.
// A file given to remove_dir_all gets ERROR_DIRECTORY, and a path cut by a NUL is refused rather
// than read up to the NUL.
TEST_F(WindowsFiles, FailuresGiveTheSystemsText) {
    const std::string base = utf8_text(root_);
    write(join_path(base, "file"), "x");
    fs::create_directory(utf8_path(join_path(base, "folder")));
    const std::string invalid = os_error_text(ERROR_INVALID_PARAMETER);
    const auto in_base = [&](const char* name) { return join_path(base, name); };
    EXPECT_EQ(platform::copy_file(in_base("none"), in_base("c")).error(),
              os_error_text(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(platform::copy_file(in_base("file"), in_base("file")).error(),
              invalid);  // onto itself
    EXPECT_EQ(platform::copy_file(in_base("file"), in_base("folder")).error(),
              os_error_text(ERROR_ACCESS_DENIED));
    EXPECT_EQ(platform::copy_file(in_base("folder"), in_base("x")).error(),
              os_error_text(ERROR_ACCESS_DENIED));
    EXPECT_EQ(remove_dir_all(in_base("file")).error(), os_error_text(ERROR_DIRECTORY));
    EXPECT_EQ(remove_file(in_base("none")).error(), os_error_text(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(read_file(join_path(base, "none")).error(), os_error_text(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(read_file(join_path(base, "folder")).error(), os_error_text(ERROR_ACCESS_DENIED));
    EXPECT_EQ(list_dir(join_path(base, "none")).error(), os_error_text(ERROR_PATH_NOT_FOUND));
    EXPECT_EQ(create_dir_all(join_path(base, "file")).error(), os_error_text(ERROR_ALREADY_EXISTS));
    const std::string cut = join_path(base, std::string("file") + '\0' + "junk");
    EXPECT_EQ(read_file(cut).error(), invalid);
    EXPECT_FALSE(path_exists(cut));
}

// The write time is set half a second past a whole second, and last_write_time must drop the half,
// giving whole seconds since the Unix epoch.
TEST_F(WindowsFiles, LastWriteTimeIsTheFilesOwnInWholeSeconds) {
    const std::string base = utf8_text(root_);
    const std::string file = join_path(base, "zeit ä.txt");
    write(file, "x");
    // 2021-06-01 12:00:00.5 UTC in 100 ns steps from 1601.
    const std::int64_t ticks = (1622548800LL * 10'000'000) + 5'000'000 + 116444736000000000LL;
    // FILETIME holds the 64-bit count as a low and a high 32-bit half.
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

// A folder link counts as no folder both as a child and as the walk's root. remove_dir_all refuses
// it with ERROR_DIRECTORY, and expect_no_link refuses it even with a trailing backslash.
// remove_file deletes only the link, leaving the folder.
TEST_F(WindowsFiles, LinksToFoldersAreNoFolders) {
    const std::string base = utf8_text(root_);
    if (testing::under_wine())
        GTEST_SKIP() << "Wine's CreateSymbolicLinkW reports success and makes nothing";
    fs::create_directory(utf8_path(join_path(base, "folder")));
    // The unprivileged-create flag lets the link be made without administrator rights where the
    // system allows it.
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
    EXPECT_EQ(remove_dir_all(join_path(base, "link")).error(), os_error_text(ERROR_DIRECTORY));
    EXPECT_EQ(expect_no_link(join_path(base, "link") + "\\").error(),
              os_error_text(ERROR_CANT_RESOLVE_FILENAME));
    ASSERT_TRUE(remove_file(join_path(base, "link")));  // the link itself
    EXPECT_TRUE(path_exists(join_path(base, "folder")));
}

}  // namespace
}  // namespace caseloom::platform
