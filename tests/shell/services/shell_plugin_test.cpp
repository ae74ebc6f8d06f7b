/*
 * Tests the shell plug-in's open and execute commands through the services fixture's call, which
 * returns the page-side answer as "resolve ..." or "reject ..." text, and tests run_program
 * directly with POSIX tools. open is checked against the sandbox's log of opened targets. execute
 * is checked against the scoped command names and the type of its sidecar option. run_program is
 * checked for whole capture of both streams, for an exit code versus a signal, and for its output
 * bound.
 */
#include "shell/services/shell_plugin.hpp"
#include "sandbox.hpp"
#include "services_fixture.hpp"

#include <gtest/gtest.h>

#include <filesystem>

namespace caseloom::shell::services {
namespace {

using testing::sandbox;

TEST_F(ShellServicesTest, ShellOpenFollowsItsPatternAndExecuteItsScope) {
    // The log is cleared first so that it holds only what this test opens.
    std::filesystem::remove(sandbox().opened_log());
    EXPECT_EQ(call("plugin:shell|open", {{"path", "https://example.org/a"}}), "resolve null");
    EXPECT_EQ(sandbox().opened(1), "https://example.org/a\n");
    // A target with a line feed in it does not fit open's pattern, so it is rejected and nothing
    // is opened.
    EXPECT_TRUE(
        call("plugin:shell|open", {{"path", "https://example.org/\nb"}}).starts_with("reject "));

    EXPECT_EQ(call("plugin:shell|execute", {{"program", "exec-echo"}, {"args", {"hi", "there"}}}),
              R"(resolve {"code":0,"signal":null,"stderr":"","stdout":"hi there\n"})");
    // Only names in the command scope run. A plain program name outside it is refused before
    // anything starts.
    EXPECT_EQ(call("plugin:shell|execute", {{"program", "echo"}, {"args", {"hi"}}}),
              R"(reject "Scoped command echo not found")");
    EXPECT_EQ(
        call("plugin:shell|execute", {{"program", "exec-echo"}, {"options", {{"sidecar", true}}}}),
        R"(reject "The scoped command was called with the improper sidecar flag set")");
}

// A sidecar flag that is no boolean is an argument error, not a failure that ends the program.
TEST_F(ShellServicesTest, ShellExecuteRefusesASidecarFlagThatIsNoBoolean) {
    // A string, a number and an array are each answered with the same argument error. The page
    // gets a rejection, and the test goes on running.
    for (const auto& sidecar : {nlohmann::json("yes"), nlohmann::json(1), nlohmann::json::array()})
        EXPECT_EQ(call("plugin:shell|execute",
                       {{"program", "exec-echo"}, {"options", {{"sidecar", sidecar}}}}),
                  "reject \"invalid args `options` for command `execute`: expected `sidecar` to "
                  "be a boolean\"")
            << sidecar;
    // A null sidecar flag is accepted like an absent one. With no arguments, the scoped echo
    // prints just a line feed.
    EXPECT_EQ(call("plugin:shell|execute",
                   {{"program", "exec-echo"}, {"options", {{"sidecar", nullptr}}}}),
              R"(resolve {"code":0,"signal":null,"stderr":"","stdout":"\n"})");
}

// Both streams read together to their ends (each far beyond a pipe's buffer), NUL bytes kept,
// the exit code or signal reported, and output past the bound refused with the program killed.
TEST(RunProgram, CapturesBothStreamsWholeAndBoundsWhatItKeeps) {
    // The shell writes 3,000,000 'a' bytes to stdout and 2,000,000 'b' bytes to stderr, then x,
    // NUL and y, and exits with 3.
    const auto both = run_program(
        "sh",
        {"-c",
         "head -c 3000000 /dev/zero | tr '\\0' a; head -c 2000000 /dev/zero | tr '\\0' b >&2; "
         "printf 'x\\0y'; exit 3"},
        "");
    ASSERT_TRUE(both.has_value()) << both.error();
    EXPECT_EQ(both->out, std::string(3000000, 'a') + std::string("x\0y", 3));
    EXPECT_EQ(both->err, std::string(2000000, 'b'));
    EXPECT_EQ(both->code, 3);
    EXPECT_EQ(both->signal, std::nullopt);

    // The shell kills itself with signal 9, so there is no exit code and only the signal is
    // reported.
    const auto killed = run_program("sh", {"-c", "kill -9 $$"}, "");
    ASSERT_TRUE(killed.has_value()) << killed.error();
    EXPECT_EQ(killed->code, std::nullopt);
    EXPECT_EQ(killed->signal, 9);

    // cat on /dev/zero never ends, so only the output bound stops it. head then writes one byte
    // past the bound, and exactly the bound.
    const auto endless = run_program("cat", {"/dev/zero"}, "");
    ASSERT_FALSE(endless.has_value());
    EXPECT_EQ(endless.error(), "the program wrote more than 64 MiB of output and was stopped");
    const auto just_over =
        run_program("head", {"-c", std::to_string(max_program_output + 1), "/dev/zero"}, "");
    ASSERT_FALSE(just_over.has_value());
    const auto at_bound =
        run_program("head", {"-c", std::to_string(max_program_output), "/dev/zero"}, "");
    ASSERT_TRUE(at_bound.has_value()) << at_bound.error();
    EXPECT_EQ(at_bound->out.size(), max_program_output);
}

}  // namespace
}  // namespace caseloom::shell::services
