/*
 * Tests the user-path helpers and the Windows and macOS system report commands. The UserPaths
 * tests set and unset USERNAME, HOME and USERPROFILE through ScopedEnv, then compare answers and
 * error texts. They show how a missing value, an empty value and a value that is not UTF-8 are
 * told apart. The SystemReports fixture puts CASELOOM_STANDINS_DIR first on PATH and gives the
 * home and profile folders a Desktop folder. Further variables make the msinfo32 and
 * system_profiler programs found there exit with a code, print bulk or invalid output, or echo
 * their input. Each test calls a generate_system_info function and checks the answer, the Desktop
 * files and what reached stdout or stderr.
 */
#include "src/commands/system_info.hpp"
#include "src/commands/user_paths.hpp"

#include "tests/support/scoped_env.hpp"
#include "tests/support/temp_tree.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace caseloom {
namespace {

namespace fs = std::filesystem;
using testing::ScopedEnv;
using testing::TempTree;

// Reads in binary mode so the bytes of a report are compared exactly, with no newline translation.
std::string read_all(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

// getline drops each newline, so the argument file compares as one string per argument.
std::vector<std::string> lines_in(const std::string& path) {
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The answer or the error, marked, so that failures print readably.
using Answer = result<std::string>;
// The prefixes stop an answer and an error that share the same text from comparing equal.
std::string shown(const Answer& answer) {
    return answer ? "answer: " + *answer : "error: " + answer.error();
}
std::string failed(const std::string& error) {
    return "error: " + error;
}
std::string answered(const std::string& text) {
    return "answer: " + text;
}

// A variable's value for one case; nullptr: the variable is missing.
struct EnvCase {
    // Streamed with a failing expectation to name the case.
    const char* label;
    const char* value;
};

TEST(UserPaths, UserNameTellsMissingFromNotText) {
    const ScopedEnv user("USERNAME");
    const struct {
        EnvCase env;
        Answer answer;
    } cases[] = {
        {{"set", "alice"}, "alice"},
        {{"empty", ""}, ""},
        {{"blanks and quotes", "Anna \"A\" O'Neil"}, "Anna \"A\" O'Neil"},
        {{"missing", nullptr},
         std::unexpected("Failed to get USERNAME: environment variable not found")},
        {{"not text", "al\xffice"},
         std::unexpected(
             "Failed to get USERNAME: environment variable was not valid unicode: \"al\\xFFice\"")},
        {{"not text, with escapes", "a\"b\\\tc\xc3\xa9\xc3"},
         std::unexpected("Failed to get USERNAME: environment variable was not valid unicode: "
                         "\"a\\\"b\\\\\\tc\xc3\xa9\\xC3\"")},
        // DEL and the C1 controls (U+0085, U+009F) are control characters too; U+00A0 is not.
        {{"not text, with controls of every range", "\x01\x1f\x7f\xc2\x85\xc2\x9f\xc2\xa0\xff"},
         std::unexpected("Failed to get USERNAME: environment variable was not valid unicode: "
                         "\"\\u0001\\u001f\\u007f\\u0085\\u009f\xc2\xa0\\xFF\"")},
        // Here a value's bytes are only bytes: an encoded surrogate is no code of its own.
        {{"not text, the bytes of an encoded surrogate", "a\xed\xa0\x80" "b"},
         std::unexpected("Failed to get USERNAME: environment variable was not valid unicode: "
                         "\"a\\xED\\xA0\\x80b\"")},
        {{"not text, a lead byte C2 before an invalid byte", "\xc2\xff"},
         std::unexpected("Failed to get USERNAME: environment variable was not valid unicode: "
                         "\"\\xC2\\xFF\"")},
    };
    for (const auto& c : cases) {
        if (c.env.value)
            user.set(c.env.value);
        else
            user.unset();
        EXPECT_EQ(shown(get_os_username()), shown(c.answer)) << c.env.label;
    }
}

// A missing or non-UTF-8 value falls back to a fixed text for each helper, while an empty value is
// passed back as it is.
TEST(UserPaths, HomeAndProfileFallBackToFixedTexts) {
    const ScopedEnv home("HOME");
    const ScopedEnv profile("USERPROFILE");
    const struct {
        EnvCase env;
        const char* home;
        const char* profile;
    } cases[] = {
        {{"set", "/home/anna"}, "/home/anna", "/home/anna"},
        {{"empty", ""}, "", ""},
        {{"missing", nullptr}, "/Users/username", "C:\\Users\\username"},
        {{"not text", "/home/\xff"}, "/Users/username", "C:\\Users\\username"},
    };
    for (const auto& c : cases) {
        // Both variables take the same value in each case, so one table row covers both helpers.
        for (const ScopedEnv* env : {&home, &profile}) {
            if (c.env.value)
                env->set(c.env.value);
            else
                env->unset();
        }
        EXPECT_EQ(get_home_dir_path(), c.home) << c.env.label;
        EXPECT_EQ(get_user_profile_path(), c.profile) << c.env.label;
    }
}

// The report commands run the stand-ins found through PATH.
class SystemReports : public ::testing::Test {
  protected:
    // The directory comes first on PATH, so its msinfo32 and system_profiler are the ones the
    // commands find.
    static std::string standin_path() {
        return std::string(CASELOOM_STANDINS_DIR) + ":/usr/bin:/bin";
    }
    // A folder with a "Desktop" folder in it.
    static std::string with_desktop(const TempTree& tree, const std::string& folder) {
        // Called from member initialisers, so the Desktop folder exists before any test body runs.
        tree.dir(folder + "/Desktop");
        return tree.at(folder);
    }

    // tree is declared before the ScopedEnv members that use tree.at, so it is built before them;
    // members are initialised in declaration order.
    TempTree tree;
    ScopedEnv path{"PATH", standin_path()};
    ScopedEnv profile{"USERPROFILE", with_desktop(tree, "my profile")};
    ScopedEnv home{"HOME", with_desktop(tree, "home")};
    // The msinfo32 program writes its arguments here, one per line, so the tests can read which
    // arguments were passed and whether it ran at all.
    ScopedEnv args_file{"MSINFO32_ARGS_FILE", tree.at("msinfo32-args")};
    ScopedEnv msinfo_exit{"MSINFO32_EXIT_CODE"};
    ScopedEnv msinfo_no_report{"MSINFO32_NO_REPORT"};
    ScopedEnv profiler_exit{"SYSTEM_PROFILER_EXIT_CODE"};
    ScopedEnv profiler_invalid{"SYSTEM_PROFILER_INVALID_UTF8"};
    ScopedEnv profiler_bulk{"SYSTEM_PROFILER_BULK_LINES"};
    ScopedEnv profiler_stdin{"SYSTEM_PROFILER_ECHO_STDIN"};

    // Unsets the control variables so values inherited from the environment that runs the tests
    // cannot change how the programs behave.
    void SetUp() override {
        for (const ScopedEnv* env : {&msinfo_exit, &msinfo_no_report, &profiler_exit,
                                     &profiler_invalid, &profiler_bulk, &profiler_stdin})
            env->unset();
    }

    std::string windows_report() const { return tree.at("my profile/Desktop/MSInfo32.txt"); }
    std::string mac_report() const { return tree.at("home/Desktop/SystemInfo.txt"); }
};

// What the profiler stand-in prints for the four data types, in the order asked.
std::string expected_profile() {
    std::string out;
    for (const char* type :
         {"SPHardwareDataType", "SPSoftwareDataType", "SPDisplaysDataType", "SPStorageDataType"})
        out +=
            std::string(type) + ":\n\n    Stand-in \u201c" + type + "\u201d \u2014 caf\u00e9\n\n";
    return out;
}

// The tool's own stdout reaches the test's stdout, which is why it is captured. It is checked
// along with the /report argument pair and the answer naming the report path.
TEST_F(SystemReports, WindowsReportIsWrittenByTheToolWithInheritedStreams) {
    ::testing::internal::CaptureStdout();
    const auto answer = generate_system_info_windows();
    const std::string tool_output = ::testing::internal::GetCapturedStdout();

    EXPECT_EQ(shown(answer), answered("System information saved to " + windows_report()));
    EXPECT_EQ(lines_in(tree.at("msinfo32-args")),
              (std::vector<std::string>{"/report", windows_report()}));
    EXPECT_EQ(tool_output, "msinfo32 stand-in: writing " + windows_report() + "\n");
    EXPECT_TRUE(fs::exists(windows_report()));
}

TEST_F(SystemReports, WindowsReportPathHasOneSeparatorAfterAProfileEndingInOne) {
    // The profile path ends in a separator, yet the reported path must still join it with a single
    // slash.
    profile.set(tree.at("my profile/"));
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(shown(generate_system_info_windows()),
              answered("System information saved to " + windows_report()));
    ::testing::internal::GetCapturedStdout();
}

TEST_F(SystemReports, WindowsReportNeedsTheProfileAndStartsNothingWithout) {
    for (const bool not_text : {false, true}) {
        if (not_text)
            profile.set(tree.at("my profile") + "\xff");
        else
            profile.unset();
        // The error comes before the tool is started, as the absent arguments file shows.
        EXPECT_EQ(shown(generate_system_info_windows()), failed("Could not find USERPROFILE path"));
        EXPECT_FALSE(fs::exists(tree.at("msinfo32-args")));
    }
}

// A non-zero exit is a failure even though the tool wrote the report.
TEST_F(SystemReports, WindowsReportFailsOnAnExitCodeWhateverTheFile) {
    msinfo_exit.set("1");
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(shown(generate_system_info_windows()), failed("msinfo32 failed to complete"));
    ::testing::internal::GetCapturedStdout();
    EXPECT_TRUE(fs::exists(windows_report()));

    // Without a Desktop folder the tool cannot write; the command creates no folder for it.
    fs::remove_all(tree.at("my profile/Desktop"));
    msinfo_exit.unset();
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(shown(generate_system_info_windows()), failed("msinfo32 failed to complete"));
    ::testing::internal::GetCapturedStdout();
    ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(fs::exists(tree.at("my profile/Desktop")));
}

TEST_F(SystemReports, MissingToolsAreNotFound) {
    // PATH now names only an empty folder, so neither tool can be found.
    path.set(tree.dir("empty-bin"));
    EXPECT_EQ(shown(generate_system_info_windows()),
              failed("Failed to execute msinfo32: program not found"));
    EXPECT_EQ(shown(generate_system_info_mac()),
              failed("Failed to execute system_profiler: program not found"));
    EXPECT_FALSE(fs::exists(mac_report()));
}

TEST_F(SystemReports, MacReportIsAnsweredAndReplacesTheFile) {
    // The old file is longer than the new output, so an equal read afterwards proves it was
    // truncated rather than written over in place.
    std::ofstream(mac_report()) << std::string(10000, 'o');
    ::testing::internal::CaptureStderr();
    const auto answer = generate_system_info_mac();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(shown(answer), answered(expected_profile()));
    EXPECT_EQ(read_all(mac_report()), expected_profile());
}

// Without a usable HOME the profile is still answered, but no file is written and nothing is
// printed.
TEST_F(SystemReports, MacReportWithoutHomeWritesNoFileAndNoMessage) {
    for (const bool not_text : {false, true}) {
        if (not_text)
            home.set(tree.at("home") + "\xff");
        else
            home.unset();
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(shown(generate_system_info_mac()), answered(expected_profile()));
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
        EXPECT_FALSE(fs::exists(mac_report()));
    }
}

// Failing to create or write the file only prints a message to stderr; the answer is still the
// profile.
TEST_F(SystemReports, MacReportFileFailuresOnlyGoToStandardError) {
    fs::remove_all(tree.at("home/Desktop"));
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(shown(generate_system_info_mac()), answered(expected_profile()));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "Failed to create macOS system info file.\n");
    EXPECT_FALSE(fs::exists(tree.at("home/Desktop")));

    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full to make a write fail";
    // Writes to /dev/full fail with no space left, so the report file opens but cannot be written.
    tree.link("/dev/full", "home/Desktop/SystemInfo.txt");
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(shown(generate_system_info_mac()), answered(expected_profile()));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "Failed to write macOS system info to file.\n");
}

// A non-zero exit and output that is not valid UTF-8 each give their own error, and neither
// replaces the earlier report.
TEST_F(SystemReports, MacReportFailuresLeaveTheOldFile) {
    std::ofstream(mac_report()) << "earlier report";
    profiler_exit.set("3");
    EXPECT_EQ(shown(generate_system_info_mac()), failed("system_profiler failed to complete"));
    profiler_exit.unset();
    profiler_invalid.set("1");
    EXPECT_EQ(shown(generate_system_info_mac()), failed("Failed to parse system_profiler output"));
    EXPECT_EQ(read_all(mac_report()), "earlier report");
}

// More than a pipe holds on both streams: both must be read while the tool runs.
TEST_F(SystemReports, MacReportCapturesLargeOutputOnBothStreams) {
    // 100000 lines of 22 bytes each come to 2,200,000 bytes per stream, far beyond a pipe buffer.
    // If one stream were read to its end before the other, the tool would block on the full pipe
    // and the call would hang. Only the stdout lines form the answer.
    constexpr int lines = 100000;
    profiler_bulk.set(std::to_string(lines));
    std::string expected;
    for (int i = 0; i < lines; ++i) expected += "stand-in profile line\n";
    EXPECT_EQ(shown(generate_system_info_mac()), answered(expected));
}

// A pipe holding caller text replaces stdin while the command runs. The tool echoes any input it
// gets, so an answer equal to the plain profile shows it was given none.
TEST_F(SystemReports, MacReportGivesTheToolNoInput) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const std::string caller_input = "input meant for the caller\n";
    ASSERT_EQ(::write(fds[1], caller_input.data(), caller_input.size()),
              static_cast<ssize_t>(caller_input.size()));
    ::close(fds[1]);
    const int saved_stdin = ::dup(STDIN_FILENO);
    ::dup2(fds[0], STDIN_FILENO);
    ::close(fds[0]);

    profiler_stdin.set("1");
    const auto answer = generate_system_info_mac();
    ::dup2(saved_stdin, STDIN_FILENO);
    ::close(saved_stdin);
    EXPECT_EQ(shown(answer), answered(expected_profile()));
}

}  // namespace
}  // namespace caseloom
