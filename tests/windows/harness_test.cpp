// The harness caseloom-invoke.exe as a Windows program: calls routed as on Linux, on a tree with
// non-ASCII names, its lines ending in "\n" alone. The environment is set inside this Windows
// process (Wine takes APPDATA and ProgramFiles from its own prefix, not from the Unix side) and
// the harness inherits it.
#include "platform/paths.hpp"
#include "platform/process.hpp"
#include "tests/support/scoped_env.hpp"
#include "tests/support/temp_tree.hpp"

#include "tests/support/utf8_paths.hpp"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace caseloom {
namespace {

namespace fs = std::filesystem;

using testing::utf8_path;
using testing::utf8_text;

std::vector<std::string> lines_of(const std::string& out) {
    std::vector<std::string> lines;
    for (std::size_t start = 0; start < out.size();) {
        const std::size_t end = out.find('\n', start);
        lines.push_back(out.substr(start, end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return lines;
}

// A path as a JSON string's content: its backslashes escaped.
std::string json_escaped(const std::string& path) {
    std::string escaped;
    for (const char c : path) escaped += c == '\\' ? std::string("\\\\") : std::string(1, c);
    return escaped;
}

// The build folder: the harness and the stand-ins lie there, two levels above this program.
std::string invoke_folder() {
    wchar_t path[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    return utf8_text(fs::path(path).parent_path().parent_path().parent_path());
}

std::string invoke_program() {
    return invoke_folder() + "\\caseloom-invoke.exe";
}

class WindowsHarness : public ::testing::Test {
  protected:
    std::string make(const std::string& relative, bool folder = true) const {
        const std::string path = platform::join_path(root_, relative);
        if (folder) {
            fs::create_directories(utf8_path(path));
        } else {
            fs::create_directories(utf8_path(path).parent_path());
            std::ofstream(utf8_path(path)) << "";
        }
        return path;
    }

    testing::TempTree tree_;
    const std::string root_ = utf8_text(tree_.root());
};

TEST_F(WindowsHarness, AScanFindsInstallationsAndPreferencesUnderNonAsciiNames) {
    const std::string program_files = make("Programme ä");
    const std::string app_data = make("Anwendungsdaten ö");
    const std::string executable =
        make(platform::join_path("Programme ä", "Velmora Zantrel 2024\\Zantrel.exe"), false);
    const std::string prefs = make("Anwendungsdaten ö\\Velmora\\Velmora Zantrel 2024_日本");
    // Wine gives a 64-bit program ProgramW6432 as its ProgramFiles.
    const testing::ScopedEnv files("ProgramFiles", program_files);
    const testing::ScopedEnv files_64("ProgramW6432", program_files);
    const testing::ScopedEnv roaming("APPDATA", app_data);

    const auto run = platform::run_captured(invoke_program(), {"scan_ztl_installations"});
    ASSERT_TRUE(run.has_value()) << run.error();
    EXPECT_EQ(run->exit_code, 0) << run->err;
    EXPECT_EQ(run->out.find('\r'), std::string::npos);
    const auto lines = lines_of(run->out);
    ASSERT_FALSE(lines.empty());
    const std::string trace = "[Debug][find_app_data] ";
    EXPECT_NE(std::ranges::find(lines, trace + "Match found! Path: '" + prefs + "'"), lines.end())
        << run->out;
    EXPECT_EQ(lines.back(), "resolve [{\"version\":\"2024\",\"executable_path\":\"" +
                                json_escaped(executable) + "\",\"app_data_path\":\"" +
                                json_escaped(prefs) + "\",\"launch_type\":\"ZTL\"}]");
}

TEST_F(WindowsHarness, NothingInstalledIsRejected) {
    make("Programme ä\\Velmora Zantrel 2024");  // a folder without executables
    const testing::ScopedEnv files("ProgramFiles", platform::join_path(root_, "Programme ä"));
    const testing::ScopedEnv files_64("ProgramW6432", platform::join_path(root_, "Programme ä"));
    const auto run = platform::run_captured(invoke_program(), {"scan_ztl_installations"});
    ASSERT_TRUE(run.has_value()) << run.error();
    EXPECT_EQ(run->out, "reject \"No Zantrel installations found.\"\n");
    EXPECT_EQ(run->exit_code, 1);
}

TEST_F(WindowsHarness, ACollectionAndItsCheckCorrectTheCopiesFromTheFolderTheAppReports) {
    const std::string app = make("Programme ä\\Velmora Zantrel 2025\\Zantrel.exe", false);
    fs::copy_file(utf8_path(invoke_folder() + "\\caseloom-zantrel-standin.exe"), utf8_path(app),
                  fs::copy_options::overwrite_existing);
    const std::string initial_name = "Anwendungsdaten\\Velmora\\Velmora Zantrel 2025_ä";
    const std::string reported_name = "Anwendungsdaten\\Velmora\\Velmora Zantrel 2025_日本";
    for (const auto& [prefs, tag] :
         {std::pair{initial_name, "initial"}, std::pair{reported_name, "reported"}}) {
        make(prefs + "\\lumatrace\\log\\" + tag + " ü.log", false);
        make(prefs + "\\_bugreports\\_BugReport.txt", false);
    }
    const std::string initial = platform::join_path(root_, initial_name);
    const std::string reported = platform::join_path(root_, reported_name);
    const std::string target = platform::join_path(root_, "Schreibtisch\\Velmora Support (ß)");
    const testing::ScopedEnv prefs_env("ZANTREL_STANDIN_PREFS", reported);

    const std::string args = "{\"installation\":{\"version\":\"2025\",\"executable_path\":\"" +
                             json_escaped(app) + "\",\"app_data_path\":\"" + json_escaped(initial) +
                             "\",\"launch_type\":\"ZTL\"},\"targetPath\":\"" +
                             json_escaped(target) + "\"}";
    const auto run =
        platform::run_captured(invoke_program(), {"collect_data_and_launch_app", args});
    ASSERT_TRUE(run.has_value()) << run.error();
    EXPECT_EQ(run->exit_code, 0) << run->out << run->err;
    const auto lines = lines_of(run->out);
    // The answer first, then the check after its 5 seconds, correcting the copies.
    const std::string event = "event status_update ";
    const std::vector<std::string> after_answer = {
        "resolve {\"message_part1\":\"Zantrel launch initiated.\\n\\nZip the \",\"folder_name\":"
        "\"Velmora Support (ß)\",\"message_part2\":\" folder on your Desktop when complete and "
        "send it back to Velmora Support.\"}",
        event + "\"Checking console log for actual preferences path...\"",
        event + "\"Found actual prefs path: " + json_escaped(reported) + "\"",
        event + "\"Preference path mismatch detected! Correcting copied logs...\"",
        event + "\"Removed initially copied Lumatrace logs.\"",
        event + "\"Removed initially copied _BugReport.txt.\"",
        event + "\"Removed initially copied timestamped bug report.\"",
        event + "\"Re-copied Lumatrace logs from correct path.\"",
        event + "\"Re-copied _BugReport.txt from correct path.\"",
        event + "\"Re-copied timestamped bug report from correct path.\"",
    };
    const auto answer = std::ranges::find_if(
        lines, [](const std::string& line) { return line.starts_with("resolve "); });
    ASSERT_NE(answer, lines.end()) << run->out;
    // The check's first text goes out as it starts, before or after the answer.
    const std::string check_start = event + "\"Starting preference path check (5s delay)...\"";
    EXPECT_NE(std::ranges::find(lines, check_start), lines.end()) << run->out;
    std::vector<std::string> seen_after(answer, lines.end());
    std::erase(seen_after, check_start);
    EXPECT_EQ(seen_after, after_answer) << run->out;

    // The application's console log, the system report, and the copies of the folder the
    // application uses, under their non-ASCII names.
    EXPECT_TRUE(fs::is_regular_file(utf8_path(target) / "ZTL 2025 Console Log.txt"));
    EXPECT_TRUE(fs::is_regular_file(utf8_path(target) / "ZTL 2025 Built In Lumatrace Log" /
                                    u8"reported ü.log"));
    EXPECT_TRUE(fs::is_regular_file(utf8_path(target) / "_BugReport.txt"));
    EXPECT_TRUE(
        fs::is_regular_file(utf8_path(target) / "SystemInfo.nfo"));  // the msinfo32 stand-in's
    bool reported_log = false;
    bool initial_log = false;
    for (const auto& entry : fs::recursive_directory_iterator(utf8_path(target))) {
        const std::string name = utf8_text(entry.path().filename());
        reported_log = reported_log || name == "reported ü.log";
        initial_log = initial_log || name == "initial ü.log";
    }
    EXPECT_TRUE(reported_log);
    EXPECT_FALSE(initial_log);
}

}  // namespace
}  // namespace caseloom
