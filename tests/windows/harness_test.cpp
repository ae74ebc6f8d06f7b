// The harness caseloom-invoke.exe as a Windows program: calls routed as on Linux, on a tree with
// non-ASCII names, its lines ending in "\n" alone. The environment is set inside this Windows
// process (Wine takes APPDATA and ProgramFiles from its own prefix, not from the Unix side) and
// the harness inherits it.
#include "platform/handle_win32.hpp"
#include "platform/paths.hpp"
#include "platform/process.hpp"
#include "tests/support/scoped_env.hpp"
#include "tests/support/temp_tree.hpp"

#include "tests/support/utf8_paths.hpp"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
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

std::string read_text(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// What a stand-in started apart from the harness recorded: the harness answers before the
// stand-in has run, so its log is awaited (a minute at most, on a loaded machine).
std::string awaited_log(const fs::path& log) {
    for (int tries = 0; tries < 600; ++tries) {
        if (const std::string text = read_text(log); text.ends_with("\n")) return text;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return read_text(log);
}

// The command-line stand-in as the https handler, while it lives: the command that
// ShellExecuteExW runs for the scheme. Wine reads it from the machine's classes only (Windows
// would first take the user's choice of browser); the prefix's own handler comes back after.
class HttpsHandler {
  public:
    explicit HttpsHandler(const std::string& program) {
        EXPECT_EQ(::RegCreateKeyExW(HKEY_CLASSES_ROOT, L"https\\shell\\open\\command", 0, nullptr,
                                    0, KEY_READ | KEY_WRITE, nullptr, &key_, nullptr),
                  ERROR_SUCCESS);
        DWORD size = 0;
        if (::RegQueryValueExW(key_, nullptr, nullptr, nullptr, nullptr, &size) == ERROR_SUCCESS) {
            old_.emplace(size / sizeof(wchar_t), L'\0');
            ::RegQueryValueExW(key_, nullptr, nullptr, nullptr,
                               reinterpret_cast<BYTE*>(old_->data()), &size);
        }
        set(L"\"" + utf8_path(program).native() + L"\" \"%1\"");
    }
    ~HttpsHandler() {
        if (old_)
            set(old_->c_str());
        else
            ::RegDeleteValueW(key_, nullptr);
        ::RegCloseKey(key_);
    }
    HttpsHandler(const HttpsHandler&) = delete;
    HttpsHandler& operator=(const HttpsHandler&) = delete;

  private:
    void set(const std::wstring& line) const {
        EXPECT_EQ(
            ::RegSetValueExW(key_, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(line.c_str()),
                             static_cast<DWORD>((line.size() + 1) * sizeof(wchar_t))),
            ERROR_SUCCESS);
    }

    HKEY key_ = nullptr;
    std::optional<std::wstring> old_;
};

// The harness's call of a collection of Zantrel 2025 at `app` with its preferences in `prefs`.
std::vector<std::string> collection(const std::string& app, const std::string& prefs,
                                    const std::string& target) {
    return {"collect_data_and_launch_app",
            "{\"installation\":{\"version\":\"2025\",\"executable_path\":\"" + json_escaped(app) +
                "\",\"app_data_path\":\"" + json_escaped(prefs) +
                "\",\"launch_type\":\"ZTL\"},\"targetPath\":\"" + json_escaped(target) + "\"}"};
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

    const auto run = platform::run_captured(invoke_program(), collection(app, initial, target));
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

// Every entry of `folder`, recursively, with the bytes of each file.
std::vector<std::pair<std::string, std::string>> entries_of(const std::string& folder) {
    std::vector<std::pair<std::string, std::string>> entries;
    for (const auto& entry : fs::recursive_directory_iterator(utf8_path(folder)))
        entries.emplace_back(utf8_text(entry.path()),
                             entry.is_regular_file() ? read_text(entry.path()) : "");
    std::ranges::sort(entries);
    return entries;
}

// A second collection into the same support folder, whose bug report copies cannot be replaced
// (held open by another program, or read-only, as a read-only bug report's copy of the first
// collection is): the copies stay as they were and nothing else appears beside them. Wine run as
// root writes a read-only file (the attribute is the Unix mode, which root passes): there only
// the held copies are refused, and the read-only case is skipped.
TEST_F(WindowsHarness, ARefusedCopyLeavesTheSupportFolderAsItWasReadOnlyNotUnderWineAsRoot) {
    const std::string app = make("Programme\\Velmora Zantrel 2025\\Zantrel.exe", false);
    fs::copy_file(utf8_path(invoke_folder() + "\\caseloom-zantrel-standin.exe"), utf8_path(app),
                  fs::copy_options::overwrite_existing);
    const std::string prefs = make("Anwendungsdaten\\Velmora\\Velmora Zantrel 2025");
    const std::string report =
        make("Anwendungsdaten\\Velmora\\Velmora Zantrel 2025\\_bugreports\\_BugReport.txt", false);
    std::ofstream(utf8_path(report)) << "first";
    const std::string target = platform::join_path(root_, "Schreibtisch\\Velmora Support (me)");
    const testing::ScopedEnv prefs_env("ZANTREL_STANDIN_PREFS", prefs);
    const auto first = platform::run_captured(invoke_program(), collection(app, prefs, target));
    ASSERT_TRUE(first.has_value()) << first.error();
    ASSERT_EQ(first->exit_code, 0) << first->out << first->err;

    // The report changes, its time does not: the stamped copy's name stays the same.
    const auto written = fs::last_write_time(utf8_path(report));
    std::ofstream(utf8_path(report)) << "second, longer";
    fs::last_write_time(utf8_path(report), written);
    std::vector<fs::path> copies;
    for (const auto& entry : fs::directory_iterator(utf8_path(target)))
        if (utf8_text(entry.path().filename()).starts_with("_BugReport")) copies.push_back(entry);
    ASSERT_EQ(copies.size(), 2u);  // the plain and the stamped copy
    const auto before = entries_of(target);

    for (const bool held : {true, false}) {
        std::vector<platform::KernelHandle> holds;
        for (const auto& copy : copies) {
            if (held)
                holds.push_back(platform::owned<platform::KernelHandle>(::CreateFileW(
                    copy.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr)));
            else
                ::SetFileAttributesW(copy.c_str(), FILE_ATTRIBUTE_READONLY);
        }
        if (!held && platform::owned<platform::KernelHandle>(
                         ::CreateFileW(copies.front().c_str(), GENERIC_WRITE, FILE_SHARE_READ,
                                       nullptr, OPEN_EXISTING, 0, nullptr))) {
            for (const auto& copy : copies)
                ::SetFileAttributesW(copy.c_str(), FILE_ATTRIBUTE_NORMAL);
            GTEST_SKIP() << "this system writes read-only files (Wine run as root)";
        }
        const auto run = platform::run_captured(invoke_program(), collection(app, prefs, target));
        holds.clear();
        for (const auto& copy : copies) ::SetFileAttributesW(copy.c_str(), FILE_ATTRIBUTE_NORMAL);
        ASSERT_TRUE(run.has_value()) << run.error();
        EXPECT_EQ(run->exit_code, 0) << run->out << run->err;
        const auto lines = lines_of(run->out);
        for (const char* text : {"Failed to copy initial _BugReport.txt.",
                                 "Failed to copy initial timestamped bug report."})
            EXPECT_NE(std::ranges::find(lines, "event status_update \"" + std::string(text) + "\""),
                      lines.end())
                << (held ? "held open: " : "read-only: ") << text << "\n"
                << run->out;
        EXPECT_EQ(entries_of(target), before) << (held ? "held open" : "read-only");
    }
}

TEST_F(WindowsHarness, OpenUrlUnderWineReachesTheSchemesRegisteredHandlerAndRefusesTheRest) {
    const std::string log = platform::join_path(root_, "opened ä.log");
    const testing::ScopedEnv log_env("CASELOOM_STANDIN_LOG", log);
    const HttpsHandler handler(invoke_folder() + "\\caseloom-command-line-standin.exe");
    // A quote of the URL's own goes as its escape: it cannot end the handler's argument.
    const auto run = platform::run_captured(
        invoke_program(),
        {"plugin:opener|open_url", R"({"url":"https://example.org/help?q=\"a b\" ä"})"});
    ASSERT_TRUE(run.has_value()) << run.error();
    EXPECT_EQ(run->out, "resolve null\n") << run->err;
    EXPECT_EQ(awaited_log(utf8_path(log)), "\"https://example.org/help?q=%22a b%22 ä\"\n");

    for (const char* url : {"file:///C:/Windows/win.ini", "C:\\Windows\\notepad.exe"}) {
        const auto refused = platform::run_captured(
            invoke_program(),
            {"plugin:opener|open_url", "{\"url\":\"" + json_escaped(url) + "\"}"});
        ASSERT_TRUE(refused.has_value()) << refused.error();
        EXPECT_EQ(refused->out, "reject \"Not allowed to open url " + json_escaped(url) + "\"\n");
        EXPECT_EQ(refused->exit_code, 1);
    }
}

// Under Wine the shell's call opens the folder that holds the item in explorer.exe, the first
// found (the stand-in), without selecting it; on Windows the file manager selects it.
TEST_F(WindowsHarness, RevealUnderWineOpensTheHoldingFolderInExplorer) {
    const std::string log = platform::join_path(root_, "explorer.log");
    const testing::ScopedEnv log_env("CASELOOM_STANDIN_LOG", log);
    const std::string folder = make("Schreibtisch\\Velmora Support, (ß)");
    const auto run = platform::run_captured(
        invoke_program(),
        {"plugin:opener|reveal_item_in_dir", "{\"path\":\"" + json_escaped(folder) + "\\\\\"}"});
    ASSERT_TRUE(run.has_value()) << run.error();
    EXPECT_EQ(run->out, "resolve null\n") << run->err;
    EXPECT_EQ(awaited_log(utf8_path(log)),
              "\"" + platform::join_path(root_, "Schreibtisch") + "\"\n");

    const std::string missing = platform::join_path(folder, "missing");
    const auto refused = platform::run_captured(
        invoke_program(),
        {"plugin:opener|reveal_item_in_dir", "{\"path\":\"" + json_escaped(missing) + "\"}"});
    ASSERT_TRUE(refused.has_value()) << refused.error();
    EXPECT_TRUE(
        refused->out.starts_with("reject \"Failed to reveal " + json_escaped(missing) + ": "))
        << refused->out;
    EXPECT_EQ(refused->exit_code, 1);
}

// A program of the execute scope runs with its output captured; a name outside the scope and
// the shell's ungranted commands are refused.
TEST_F(WindowsHarness, ExecuteRunsOnlyTheScopesPrograms) {
    const std::string source = make("Quelle ä\\bug report.txt", false);
    const std::string target = make("Ziel ö");
    const auto run = platform::run_captured(
        invoke_program(),
        {"plugin:shell|execute", "{\"program\":\"exec-xcopy\",\"args\":[\"" + json_escaped(source) +
                                     "\",\"" + json_escaped(target) + "\"]}"});
    ASSERT_TRUE(run.has_value()) << run.error();
    EXPECT_TRUE(run->out.starts_with("resolve {\"code\":0,\"signal\":null,")) << run->out;
    EXPECT_TRUE(fs::is_regular_file(utf8_path(target) / "bug report.txt"));

    const std::vector<std::pair<std::vector<std::string>, std::string>> refusals = {
        {{"plugin:shell|execute", R"({"program":"exec-cmd","args":["/c","echo"]})"},
         "reject \"Scoped command exec-cmd not found\"\n"},
        {{"plugin:shell|spawn", R"({"program":"exec-xcopy"})"},
         "reject \"Command plugin:shell|spawn not allowed by ACL\"\n"},
        {{"plugin:shell|open", R"({"path":"C:\\Windows\\notepad.exe\n"})"},
         "reject \"Not allowed to open C:\\\\Windows\\\\notepad.exe\\n: it does not match the open "
         "pattern\"\n"},
    };
    for (const auto& [args, answer] : refusals) {
        const auto refused = platform::run_captured(invoke_program(), args);
        ASSERT_TRUE(refused.has_value()) << refused.error();
        EXPECT_EQ(refused->out, answer) << args[1];
        EXPECT_EQ(refused->exit_code, 1);
    }
}

}  // namespace
}  // namespace caseloom
