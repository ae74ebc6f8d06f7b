#include "platform/process.hpp"
#include "temp_dir.hpp"
#include "tests/support/scoped_env.hpp"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cerrno>
#include <filesystem>

namespace caseloom::platform {
namespace {

namespace fs = std::filesystem;

using Processes = testing::TempDir;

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

    const auto captured = run_captured("tool", {"one arg", "two"});
    ASSERT_TRUE(captured.has_value()) << captured.error();
    EXPECT_EQ(captured->out, "one arg two\n");
    EXPECT_EQ(captured->exit_code, 0);
    EXPECT_EQ(run_and_wait("sh", {"-c", "exit 3"}).value(), 3);
    EXPECT_EQ(run_and_wait("caseloom-no-such-program", {}).error(), "program not found");
}

TEST_F(Processes, StartingAMissingPathGivesTheSystemText) {
    EXPECT_EQ(spawn_detached((root_ / "missing.exe").native(), {}).error(),
              "No such file or directory (os error 2)");
    EXPECT_TRUE(spawn_detached("/bin/true", {}).has_value());
}

TEST_F(Processes, CapturesBothStreamsSeparately) {
    const auto run = run_captured("/bin/sh", {"-c", "printf out; printf err >&2; exit 4"});
    ASSERT_TRUE(run.has_value());
    EXPECT_EQ(run->out, "out");
    EXPECT_EQ(run->err, "err");
    EXPECT_EQ(run->exit_code, 4);
}

TEST_F(Processes, ADetachedStartLeavesNoChildToReap) {
    ASSERT_TRUE(spawn_detached("/bin/sleep", {"2"}));
    // The program runs on, but as nobody's child here: nothing is left to wait for.
    errno = 0;
    EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
}

TEST_F(Processes, AProgramPathHoldingNulIsNoProgram) {
    const std::string cut = std::string("/bin/true") + '\0' + "junk";
    const std::string invalid = "Invalid argument (os error 22)";
    EXPECT_EQ(spawn_detached(cut, {}).error(), invalid);
    EXPECT_EQ(run_and_wait(cut, {}).error(), invalid);
    EXPECT_EQ(run_captured(cut, {}).error(), invalid);
    EXPECT_EQ(find_program(std::string("true") + '\0' + "junk").error(), invalid);
}

}  // namespace
}  // namespace caseloom::platform
