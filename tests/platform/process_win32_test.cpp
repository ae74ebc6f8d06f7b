/*
 * Windows-only tests of starting programs: command-line quoting of arguments, the program search
 * order, system error text for a missing path, and capture of both streams with no input. A helper
 * program from the test program's folder echoes each argument on its own line and exits with the
 * argument count.
 */
#include "platform/error_text.hpp"
#include "platform/paths.hpp"
#include "platform/process.hpp"
#include "temp_dir.hpp"
#include "tests/support/scoped_env.hpp"
#include "win32_test_support.hpp"

#include "tests/support/utf8_paths.hpp"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

namespace caseloom::platform {
namespace {

namespace fs = std::filesystem;

using WindowsProcesses = testing::TempDir;

using testing::utf8_text;

std::string echo_program() {
    return utf8_text(testing::program_folder() / "caseloom-echo-args.exe");
}

// Empty arguments, quotes, runs of backslashes before quotes or at the end, and non-ASCII text
// must each arrive as given. The output is therefore every argument followed by a newline, and the
// exit code is their count, 14.
TEST(WindowsCommandLine, EveryArgumentArrivesUnchanged) {
    const std::vector<std::string> args = {
        "",
        "plain",
        "two words",
        "tab\there",
        "say \"hi\"",
        "\"",
        "trailing\\",
        "trailing blank\\ ",
        "ends in two\\\\",
        "\\\\server\\share\\",
        "back\\\"quote",
        "a\\\\\\\"b",
        "Grüße ä 日本 😀",
        "",
    };
    const auto run = run_captured(echo_program(), args);
    ASSERT_TRUE(run.has_value()) << run.error();
    std::string expected;
    for (const auto& arg : args) expected += arg + "\n";
    EXPECT_EQ(run->out, expected);
    EXPECT_EQ(run->exit_code, static_cast<int>(args.size()));
    EXPECT_EQ(run_and_wait(echo_program(), {"one", "two"}).value(), 2);
}

// The search order checked here is this program's folder, then the system folder, then PATH, with
// ".exe" added to a bare name. The cmd.exe copy on PATH loses to the system one.
TEST_F(WindowsProcesses, ProgramSearchIsThatOfCreateProcess) {
    const fs::path folder = root_ / fs::path(u8"Werkzeuge ä");
    fs::create_directory(folder);
    fs::copy_file(testing::program_folder() / "caseloom-echo-args.exe",
                  folder / "caseloom-echo-copy.exe");
    fs::copy_file(testing::program_folder() / "caseloom-echo-args.exe", folder / "cmd.exe");
    const testing::ScopedEnv path("PATH", utf8_text(folder) + ";C:\\windows\\system32");

    // Named bare, with or without ".exe": found on PATH.
    EXPECT_EQ(find_program("caseloom-echo-copy").value(),
              utf8_text(folder / "caseloom-echo-copy.exe"));
    EXPECT_EQ(find_program("caseloom-echo-copy.exe").value(),
              utf8_text(folder / "caseloom-echo-copy.exe"));
    const auto run = run_captured("caseloom-echo-copy", {"ä"});
    ASSERT_TRUE(run.has_value()) << run.error();
    EXPECT_EQ(run->out, "ä\n");
    // The system folder comes before PATH.
    wchar_t system[MAX_PATH] = {};
    ::GetSystemDirectoryW(system, MAX_PATH);
    EXPECT_EQ(find_program("cmd").value(), utf8_text(fs::path(system) / "cmd.exe"));
    // This program's own folder comes first of all.
    EXPECT_EQ(find_program("caseloom-echo-args").value(), echo_program());
    EXPECT_EQ(find_program("caseloom-no-such-program").error(), "program not found");
    EXPECT_EQ(run_and_wait("caseloom-no-such-program", {}).error(), "program not found");
}

TEST_F(WindowsProcesses, StartingAMissingPathGivesTheSystemText) {
    const auto missing = utf8_text(root_ / "missing.exe");
    EXPECT_EQ(spawn_detached(missing, {}).error(), os_error_text(ERROR_FILE_NOT_FOUND));
    EXPECT_TRUE(spawn_detached(echo_program(), {}).has_value());
}

TEST(WindowsCapture, BothStreamsSeparatelyAndNoInput) {
    // set /p reads from standard input; it must find no input and end instead of waiting. The
    // space before 1>&2 is part of what cmd echoes, hence "err ".
    const auto run = run_captured("cmd", {"/c", "echo out& echo err 1>&2& set /p x=& exit 4"});
    ASSERT_TRUE(run.has_value()) << run.error();
    EXPECT_EQ(run->out, "out\r\n");
    EXPECT_EQ(run->err, "err \r\n");
    EXPECT_EQ(run->exit_code, 4);
}

}  // namespace
}  // namespace caseloom::platform
