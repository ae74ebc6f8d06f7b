/*
 * Tests how programs are found and started on POSIX: PATH search, captured and waited runs, and
 * detached starts. A detached program must leave no child behind, report its outcome even with
 * SIGCHLD ignored, and start with default handlers but the inherited signal mask. A path holding
 * NUL is rejected. Scripts and output files live in the TempDir fixture's fresh folder.
 */
#include "platform/process.hpp"
#include "temp_dir.hpp"
#include "tests/support/scoped_env.hpp"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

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
    // errno was cleared first, so the check sees only what waitpid set. With no children at all,
    // waitpid fails at once with ECHILD. An unreaped child left by the start would make it return
    // 0 or that child's id instead.
    EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
}

// Reads the file `path` once it holds a whole line, or gives up after some seconds.
std::string line_written_to(const fs::path& path) {
    // 500 tries 10 ms apart give the program about five seconds.
    for (int tries = 0; tries < 500; ++tries) {
        std::ifstream in(path);
        std::string line;
        // in.good() is false when getline stopped at the end of the file without a newline, so a
        // half-written line is not taken.
        if (std::getline(in, line) && in.good()) return line;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // A fixed text that never matches an expected line, so a timeout shows up in the failure
    // message.
    return "nothing written";
}

// The outcome comes from the start itself, not from waiting for a child: with SIGCHLD ignored
// (inherited so from whoever started this program) there is no child to wait for.
TEST_F(Processes, ADetachedStartSucceedsWithSigchldIgnored) {
    struct sigaction ignore {
    }, saved{};
    ignore.sa_handler = SIG_IGN;
    ASSERT_EQ(::sigaction(SIGCHLD, &ignore, &saved), 0);
    // Both starts happen while SIGCHLD is ignored, and the old action is restored before any
    // ASSERT can end the test. For sh -c, the word after the script becomes $0, which here is the
    // output file.
    const auto started =
        spawn_detached("/bin/sh", {"-c", "echo started > \"$0\"", (root_ / "ran").native()});
    const auto missing = spawn_detached((root_ / "missing.exe").native(), {});
    ::sigaction(SIGCHLD, &saved, nullptr);
    ASSERT_TRUE(started) << started.error();
    EXPECT_EQ(line_written_to(root_ / "ran"), "started");
    EXPECT_EQ(missing.error(), "No such file or directory (os error 2)");
}

// The program gets this process's signal mask, but not its handlers or its ignoring SIGPIPE.
TEST_F(Processes, ADetachedProgramStartsWithTheSignalsAProgramExpects) {
    struct sigaction handle {
    }, ignore{}, saved_usr1{}, saved_pipe{};
    handle.sa_handler = [](int) {};
    ignore.sa_handler = SIG_IGN;
    ASSERT_EQ(::sigaction(SIGUSR1, &handle, &saved_usr1), 0);
    ASSERT_EQ(::sigaction(SIGPIPE, &ignore, &saved_pipe), 0);
    sigset_t usr2, saved_mask;
    sigemptyset(&usr2);
    sigaddset(&usr2, SIGUSR2);
    ::pthread_sigmask(SIG_BLOCK, &usr2, &saved_mask);
    // The shell writes the SigBlk, SigIgn and SigCgt lines of its own /proc status as one line,
    // then adds a newline so line_written_to sees it complete. The mask and actions are restored
    // right after the start, so no assertion leaves them changed.
    const auto started = spawn_detached(
        "/bin/sh", {"-c",
                    "grep -E '^Sig(Blk|Ign|Cgt)' /proc/$$/status | tr '\\n' ' ' > \"$0\"; "
                    "echo >> \"$0\"",
                    (root_ / "signals").native()});
    ::pthread_sigmask(SIG_SETMASK, &saved_mask, nullptr);
    ::sigaction(SIGUSR1, &saved_usr1, nullptr);
    ::sigaction(SIGPIPE, &saved_pipe, nullptr);
    ASSERT_TRUE(started) << started.error();
    const std::string line = line_written_to(root_ / "signals");
    // Reads the hexadecimal mask after "Field:". A missing field gives all bits set.
    const auto mask_of = [&](const std::string& field) {
        const auto at = line.find(field + ":");
        return at == std::string::npos
                   ? ~0ull
                   : std::stoull(line.substr(at + field.size() + 1), nullptr, 16);
    };
    // Signal n is bit n-1 of each mask, so signal 1 is bit 0.
    const auto bit = [](int signal) { return 1ull << (signal - 1); };
    // The blocked mask is inherited, while the ignored SIGPIPE and the handled SIGUSR1 are back to
    // their defaults in the program.
    EXPECT_TRUE(mask_of("SigBlk") & bit(SIGUSR2)) << line;
    EXPECT_FALSE(mask_of("SigIgn") & bit(SIGPIPE)) << line;
    EXPECT_FALSE(mask_of("SigCgt") & bit(SIGUSR1)) << line;
}

TEST_F(Processes, AProgramPathHoldingNulIsNoProgram) {
    // A NUL inside the name must give the system's invalid-argument text from every entry point,
    // rather than running the part before the NUL.
    const std::string cut = std::string("/bin/true") + '\0' + "junk";
    const std::string invalid = "Invalid argument (os error 22)";
    EXPECT_EQ(spawn_detached(cut, {}).error(), invalid);
    EXPECT_EQ(run_and_wait(cut, {}).error(), invalid);
    EXPECT_EQ(run_captured(cut, {}).error(), invalid);
    EXPECT_EQ(find_program(std::string("true") + '\0' + "junk").error(), invalid);
}

}  // namespace
}  // namespace caseloom::platform
