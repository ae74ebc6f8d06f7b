// The harness caseloom-invoke.exe as a Windows program: calls routed as on Linux, on a tree with
// non-ASCII names, its lines ending in "\n" alone. The environment is set inside this Windows
// process (Wine takes APPDATA and ProgramFiles from its own prefix, not from the Unix side) and
// the harness inherits it.
#include "platform/paths.hpp"
#include "platform/process.hpp"
#include "tests/support/scoped_env.hpp"
#include "tests/support/temp_tree.hpp"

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

std::string text(const fs::path& path) {
    const auto bytes = path.u8string();
    return {bytes.begin(), bytes.end()};
}

fs::path wide(const std::string& path) {
    return fs::path(std::u8string(path.begin(), path.end()));
}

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

std::string invoke_program() {
    wchar_t path[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    return text(fs::path(path).parent_path().parent_path().parent_path() / "caseloom-invoke.exe");
}

class WindowsHarness : public ::testing::Test {
  protected:
    std::string make(const std::string& relative, bool folder = true) const {
        const std::string path = platform::join_path(root_, relative);
        if (folder) {
            fs::create_directories(wide(path));
        } else {
            fs::create_directories(wide(path).parent_path());
            std::ofstream(wide(path)) << "";
        }
        return path;
    }

    testing::TempTree tree_;
    const std::string root_ = text(tree_.root());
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

}  // namespace
}  // namespace caseloom
