/*
 * Covers the platform layer in one suite: path rules for Windows and native paths, UTF-8 checking,
 * repair and decoding, environment reads, system error text, running programs, one-level directory
 * walks and file copying. File-based tests use a fixture that owns a fresh temporary tree whose
 * root is kept in root_. PATH and other variables are set through ScopedEnv guards.
 */
#include "platform/env.hpp"
#include "platform/error_text.hpp"
#include "platform/files.hpp"
#include "platform/paths.hpp"
#include "platform/process.hpp"
#include "platform/utf8.hpp"
#include "tests/support/scoped_env.hpp"
#include "tests/support/temp_tree.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace caseloom::platform {
namespace {

namespace fs = std::filesystem;

// The separator is added only where the base is not empty, does not already end in one, and is not
// just a drive and colon. The name's own slashes are left untouched.
TEST(WindowsPathRules, JoinPutsABackslashOnlyWhereNeeded) {
    const struct {
        const char* base;
        const char* name;
        const char* joined;
    } cases[] = {
        {"C:\\Program Files", "Velmora", "C:\\Program Files\\Velmora"},
        {"C:\\Program Files\\", "x", "C:\\Program Files\\x"},
        {"C:/Users/a/", "x", "C:/Users/a/x"},
        {"C:", "x", "C:x"},
        {"", "x", "x"},
        {"D:\\a", "lumatrace/log", "D:\\a\\lumatrace/log"},  // nothing is normalised
        {"CC:", "x", "CC:\\x"},
    };
    for (const auto& c : cases) EXPECT_EQ(windows::join_path(c.base, c.name), c.joined) << c.base;
}

// The last name is what follows the final run of separators. Roots, drives, server shares and a
// trailing ".." yield nothing.
TEST(WindowsPathRules, LastComponent) {
    const struct {
        const char* path;
        const char* last;
    } cases[] = {
        {"C:\\Users\\a\\Desktop\\Velmora Support Log Files (a)", "Velmora Support Log Files (a)"},
        {"C:/Users/a/Desktop/Support/", "Support"},
        {"C:\\Users\\a\\Desktop\\Support\\\\", "Support"},
        {"C:\\", ""},
        {"C:", ""},
        {"\\\\server\\share", ""},
        {"\\\\server\\share\\logs", "logs"},
        {"", ""},
        {"a\\..", ""},
        {"a\\.", "a"},
    };
    for (const auto& c : cases) EXPECT_EQ(windows::last_component(c.path), c.last) << c.path;
}

// Drive letters compare without case, but every other component compares with it. "." is dropped
// only after the first component, and ".." is never resolved.
TEST(WindowsPathRules, EqualityByComponents) {
    const struct {
        const char* a;
        const char* b;
        bool equal;
    } cases[] = {
        {"C:\\Users\\a\\AppData", "C:/Users/a/AppData", true},
        {"C:\\Users\\a\\AppData", "C:\\Users\\\\a\\AppData\\", true},
        {"C:\\Users\\a", "c:\\Users\\a", true},   // drive letter case
        {"C:\\Users\\a", "C:\\users\\a", false},  // folder case counts
        {"C:\\Users\\a", "C:Users\\a", false},    // root after the prefix counts
        {"C:\\Users\\a", "\\Users\\a", false},    // prefix against none
        {"C:\\a\\.\\b", "C:\\a\\b", true},        // "." dropped inside
        {".\\a", "a", false},                     // but kept at the start
        {"C:\\a\\..\\b", "C:\\b", false},         // ".." not resolved
        {"\\\\srv\\share\\x", "//srv/share/x", true},
        {"\\\\srv\\share\\x", "\\\\SRV\\share\\x", false},
        {"C:\\a%20b", "C:\\a b", false},
        {"", "", true},
        {"", "C:\\", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(windows::paths_equal(c.a, c.b), c.equal) << c.a << " vs " << c.b;
}

// Native paths treat only the slash as a separator, so a backslash stays inside a name, and letter
// case matters.
TEST(NativePathRules, JoinLastComponentAndEquality) {
    EXPECT_EQ(join_path("/home/a", "Velmora"), "/home/a/Velmora");
    EXPECT_EQ(join_path("/home/a/", "Velmora"), "/home/a/Velmora");
    EXPECT_EQ(join_path("", "Velmora"), "Velmora");
    EXPECT_EQ(join_path("/a", "lumatrace/log"), "/a/lumatrace/log");
    EXPECT_EQ(last_component("/home/a/Desktop/Velmora Support Log Files (a)/"),
              "Velmora Support Log Files (a)");
    EXPECT_EQ(last_component("/"), "");
    EXPECT_EQ(last_component("/a/.."), "");
    EXPECT_TRUE(paths_equal("/home/a//prefs/", "/home/a/prefs"));
    EXPECT_TRUE(paths_equal("/home/./a", "/home/a"));
    EXPECT_FALSE(paths_equal("/home/a", "home/a"));
    EXPECT_FALSE(paths_equal("/home/A", "/home/a"));
    EXPECT_FALSE(paths_equal("/home/a\\b", "/home/a/b"));  // a backslash is a name character here
}

TEST(Text, InvalidUtf8BecomesReplacementCharacters) {
    EXPECT_TRUE(platform::is_valid_utf8("plain \xc3\xa9 \xf0\x9f\x98\x80"));
    EXPECT_FALSE(platform::is_valid_utf8("\xff"));
    EXPECT_FALSE(platform::is_valid_utf8("\xed\xa0\x80"));  // an encoded surrogate
    EXPECT_FALSE(platform::is_valid_utf8("\xc0\xaf"));      // overlong
    EXPECT_FALSE(platform::is_valid_utf8("\xe2\x82"));      // truncated
    EXPECT_EQ(platform::to_valid_utf8("a\xff"
                                      "b"),
              "a\xef\xbf\xbd"
              "b");
    // A truncated sequence followed by an ASCII byte yields one replacement for the truncated
    // part, and the ASCII byte survives.
    EXPECT_EQ(platform::to_valid_utf8("\xe2\x82"
                                      "x"),
              "\xef\xbf\xbd"
              "x");  // one for the maximal subpart
    // The surrogate's lead byte cannot start a valid sequence with that second byte, so each of
    // the three bytes is replaced separately.
    EXPECT_EQ(platform::to_valid_utf8("\xed\xa0\x80"), "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd");
    // path_text repairs a path's bytes the same way before giving them as text.
    EXPECT_EQ(path_text(fs::path("/tmp/Velmora Zantrel \xfe")),
              "/tmp/Velmora Zantrel \xef\xbf\xbd");
}

// decode_code_point reads at the given offset and returns the value, the number of bytes consumed
// and whether they were well formed. An ill-formed start yields U+FFFD with a length covering only
// the bad prefix. For example, a four-byte sequence cut off by the end after three bytes consumes
// 3.
TEST(Text, DecodesOneCodePointAtAnOffset) {
    const struct {
        std::string_view bytes;
        std::size_t at;
        DecodedCodePoint expected;
    } cases[] = {
        {"a", 0, {U'a', 1, true}},
        {"x\xc3\xa9y", 1, {U'\u00e9', 2, true}},
        {"\xe2\x80\xa8", 0, {U'\u2028', 3, true}},
        {"\xf0\x9f\x98\x80", 0, {U'\U0001F600', 4, true}},
        {"\xf4\x8f\xbf\xbf", 0, {U'\U0010FFFF', 4, true}},
        {"\xef\xbf\xbd", 0, {U'\uFFFD', 3, true}},       // a real U+FFFD is well formed
        {"\x80", 0, {U'\uFFFD', 1, false}},              // a lone continuation byte
        {"\xc0\xaf", 0, {U'\uFFFD', 1, false}},          // overlong lead
        {"\xe0\x80\x80", 0, {U'\uFFFD', 1, false}},      // overlong second byte
        {"\xed\xa0\x80", 0, {U'\uFFFD', 1, false}},      // surrogate
        {"\xf4\x90\x80\x80", 0, {U'\uFFFD', 1, false}},  // above U+10FFFF
        {"\xe2\x82x", 0, {U'\uFFFD', 2, false}},         // cut short by another character
        {"a\xf0\x9f\x98", 1, {U'\uFFFD', 3, false}},     // cut short by the end
    };
    for (const auto& c : cases) {
        const DecodedCodePoint decoded = decode_code_point(c.bytes, c.at);
        EXPECT_EQ(decoded.code_point, c.expected.code_point) << ::testing::PrintToString(c.bytes);
        EXPECT_EQ(decoded.length, c.expected.length) << ::testing::PrintToString(c.bytes);
        EXPECT_EQ(decoded.well_formed, c.expected.well_formed) << ::testing::PrintToString(c.bytes);
    }
}

TEST(Environment, MissingInvalidAndEmptyAreThreeAnswers) {
    const testing::ScopedEnv empty("CASELOOM_TEST_EMPTY", "");
    const testing::ScopedEnv bad("CASELOOM_TEST_BAD", "a\xff");
    const testing::ScopedEnv missing("CASELOOM_TEST_MISSING");
    // The variable is removed so that read_env cannot pick up a value left in the surrounding
    // environment.
    missing.unset();
    // read_env keeps three states apart: absent; set to bytes that are not UTF-8, with the raw
    // bytes still in value; and text, which includes the empty string. env_text returns a value
    // only in the text case.
    EXPECT_EQ(read_env("CASELOOM_TEST_MISSING").state, EnvValue::State::missing);
    EXPECT_EQ(read_env("CASELOOM_TEST_BAD").state, EnvValue::State::not_text);
    EXPECT_EQ(read_env("CASELOOM_TEST_BAD").value, "a\xff");
    EXPECT_EQ(read_env("CASELOOM_TEST_EMPTY").state, EnvValue::State::text);
    EXPECT_EQ(env_text("CASELOOM_TEST_EMPTY"), std::optional<std::string>(""));
    EXPECT_EQ(env_text("CASELOOM_TEST_BAD"), std::nullopt);
    EXPECT_EQ(env_text("CASELOOM_TEST_MISSING"), std::nullopt);
}

TEST(ErrorText, IsTheSystemMessageWithTheCode) {
    // The text is the system message followed by the number in parentheses, whether it comes from
    // a raw code or a std::error_code.
    EXPECT_EQ(os_error_text(2), "No such file or directory (os error 2)");
    EXPECT_EQ(os_error_text(std::make_error_code(std::errc::permission_denied)),
              "Permission denied (os error 13)");
}

class TempDir : public ::testing::Test {
  protected:
    // Declared before root_, so it exists when root_ is initialised from it.
    testing::TempTree tree_;
    const fs::path root_ = tree_.root();
};

using Processes = TempDir;

// find_program accepts only files on PATH that have execute permission. A non-executable file and
// a directory both give "program not found", just like a name that does not exist. PATH keeps the
// system folders so that sh is still found.
TEST_F(Processes, ProgramSearchFindsExecutablesOnPathOnly) {
    tree_.file("tool", "#!/bin/sh\necho \"$@\"\n");
    tree_.file("plain", "not executable");
    fs::permissions(root_ / "tool", fs::perms::owner_all);
    fs::create_directory(root_ / "caseloom-dir");
    const testing::ScopedEnv path("PATH", root_.native() + ":/usr/bin:/bin");
    EXPECT_EQ(find_program("tool").value(), root_ / "tool");
    EXPECT_EQ(find_program("plain").error(), "program not found");
    EXPECT_EQ(find_program("caseloom-dir").error(), "program not found");
    EXPECT_EQ(find_program("caseloom-no-such-program").error(), "program not found");

    // Each argument is passed as one word, so "one arg" keeps its space and the script echoes both
    // arguments separated by a single space.
    const auto captured = run_captured("tool", {"one arg", "two"});
    ASSERT_TRUE(captured.has_value()) << captured.error();
    EXPECT_EQ(captured->out, "one arg two\n");
    EXPECT_EQ(captured->exit_code, 0);
    // run_and_wait returns the child's exit status, here 3.
    EXPECT_EQ(run_and_wait("sh", {"-c", "exit 3"}).value(), 3);
    EXPECT_EQ(run_and_wait("caseloom-no-such-program", {}).error(), "program not found");
}

TEST_F(Processes, StartingAMissingPathGivesTheSystemText) {
    // A direct path that does not exist reports the system's text, unlike a bare name, which
    // reports "program not found" after the search.
    EXPECT_EQ(spawn_detached((root_ / "missing.exe").native(), {}).error(),
              "No such file or directory (os error 2)");
    EXPECT_TRUE(spawn_detached("/bin/true", {}).has_value());
}

TEST_F(Processes, CapturesBothStreamsSeparately) {
    // Output and error output are captured into separate strings, and the exit code, 4, is kept.
    const auto run = run_captured("/bin/sh", {"-c", "printf out; printf err >&2; exit 4"});
    ASSERT_TRUE(run.has_value());
    EXPECT_EQ(run->out, "out");
    EXPECT_EQ(run->err, "err");
    EXPECT_EQ(run->exit_code, 4);
}

using Walk = TempDir;

TEST_F(Walk, YieldsTheRootFirstThenEntriesWithTheirOwnTypes) {
    fs::create_directory(root_ / "folder");
    tree_.file("file", "x");
    fs::create_directory_symlink(root_ / "folder", root_ / "link");
    fs::create_symlink(root_ / "gone", root_ / "broken");
    std::vector<WalkEntry> seen;
    // The callback returns true to keep walking.
    walk_depth1(root_, [&](const WalkEntry& e) {
        seen.push_back(e);
        return true;
    });
    // The root plus folder, file, link and broken link make five entries.
    ASSERT_EQ(seen.size(), 5u);
    EXPECT_EQ(seen[0].name, root_.filename().native());
    EXPECT_TRUE(seen[0].is_dir);
    // The entries after the root are gathered into a map, so their order does not matter to the
    // check.
    std::map<std::string, bool> types;
    for (std::size_t i = 1; i < seen.size(); ++i) {
        types[seen[i].name] = seen[i].is_dir;
        EXPECT_EQ(seen[i].path, root_ / seen[i].name);
    }
    // Each entry reports its own type without following links: the link to a folder and the
    // dangling link are both not folders.
    EXPECT_EQ(types, (std::map<std::string, bool>{
                         {"broken", false}, {"file", false}, {"folder", true}, {"link", false}}));

    // A root that is itself a link is listed, though its own entry is no folder.
    seen.clear();
    walk_depth1(root_ / "link", [&](const WalkEntry& e) {
        seen.push_back(e);
        return true;
    });
    // The linked folder is empty, so the only entry is the root, whose type is that of the link
    // itself.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_FALSE(seen[0].is_dir);
    EXPECT_EQ(seen[0].name, "link");

    seen.clear();
    walk_depth1(root_ / "missing", [&](const WalkEntry& e) {
        seen.push_back(e);
        return true;
    });
    // A missing root gives no callback at all, not even for the root.
    EXPECT_TRUE(seen.empty());
}

using Files = TempDir;

TEST_F(Files, CopyReplacesAndKeepsPermissions) {
    tree_.file("a", std::string(300000, 'x'));
    fs::permissions(root_ / "a",
                    fs::perms::owner_read | fs::perms::owner_write | fs::perms::owner_exec);
    tree_.file("b", "old content that is longer");
    // A large source is copied over an existing target. Afterwards the target must hold exactly
    // the source's bytes and its owner-execute bit.
    ASSERT_TRUE(platform::copy_file(root_ / "a", root_ / "b").has_value());
    EXPECT_EQ(read_file(root_ / "b").value(), std::string(300000, 'x'));
    EXPECT_EQ(fs::status(root_ / "b").permissions() & fs::perms::owner_exec, fs::perms::owner_exec);
    EXPECT_EQ(platform::copy_file(root_ / "none", root_ / "c").error(),
              "No such file or directory (os error 2)");
    EXPECT_EQ(read_file(root_ / "none").error(), "No such file or directory (os error 2)");
    tree_.file("file", "x");
    // create_dir_all fails with the system text when a file already has the name. It succeeds
    // again on folders that already exist, as the second call shows.
    EXPECT_EQ(create_dir_all(root_ / "file").error(), "File exists (os error 17)");
    EXPECT_TRUE(create_dir_all(root_ / "x" / "y" / "z").has_value());
    EXPECT_TRUE(create_dir_all(root_ / "x" / "y").has_value());
}

}  // namespace
}  // namespace caseloom::platform
