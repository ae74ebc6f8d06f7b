// The services on Windows: the known folders behind the base-directory codes, the system's facts,
// and the shell plug-in's program runs.
#include "shell/services/os_facts.hpp"
#include "shell/services/path_service.hpp"
#include "shell/services/shell_plugin.hpp"

#include <gtest/gtest.h>

#include "platform/wide_win32.hpp"

#include <windows.h>

#include <knownfolders.h>
#include <shlobj.h>

#include <filesystem>
#include <regex>
#include <string>

namespace caseloom::shell::services {
namespace {

// Converts the shell's wide path to UTF-8 text and then frees it with CoTaskMemFree, because
// SHGetKnownFolderPath hands the caller ownership of the buffer it allocates. A failed lookup is
// recorded as a test failure, not an abort.
std::string known_folder(const KNOWNFOLDERID& id) {
    wchar_t* path = nullptr;
    EXPECT_TRUE(SUCCEEDED(::SHGetKnownFolderPath(id, KF_FLAG_DEFAULT, nullptr, &path)));
    std::string text = platform::from_wide(path);
    ::CoTaskMemFree(path);
    return text;
}

// Each base-directory code is compared with the known folder it must resolve to. Folders belonging
// to the app add the identifier under the roaming or local app-data folder, and the log folder
// adds "logs" beneath the local one.
TEST(WindowsBaseDirectories, AreTheUsersKnownFolders) {
    const AppIdentity app{"Caseloom", "0.1.0", "com.caseloom.app"};
    EXPECT_EQ(base_directory(18, app).value(), known_folder(FOLDERID_Desktop));
    EXPECT_EQ(base_directory(6, app).value(), known_folder(FOLDERID_Documents));
    EXPECT_EQ(base_directory(21, app).value(), known_folder(FOLDERID_Profile));
    EXPECT_EQ(base_directory(14, app).value(),
              known_folder(FOLDERID_RoamingAppData) + "\\com.caseloom.app");
    EXPECT_EQ(base_directory(17, app).value(),
              known_folder(FOLDERID_LocalAppData) + "\\com.caseloom.app\\logs");
    // For this code only the form of the answer is checked: it must not end in a backslash.
    EXPECT_FALSE(base_directory(12, app).value().ends_with("\\"));
    // A code with no Windows folder and a code outside the table both come back as errors, each
    // with its own text.
    EXPECT_EQ(base_directory(22, app).error(), "there is no runtime folder on Windows");
    EXPECT_EQ(base_directory(99, app).error(), "unknown folder code 99");
}

// The line ending, type, family and executable extension are fixed for Windows. The version only
// has to be three dot-separated numbers, so any Windows build passes.
TEST(WindowsOsFacts, NameTheSystem) {
    const OsFacts facts = read_os_facts();
    EXPECT_EQ(facts.eol, "\r\n");
    EXPECT_EQ(facts.os_type, "windows");
    EXPECT_EQ(facts.family, "windows");
    EXPECT_EQ(facts.exe_extension, "exe");
    EXPECT_TRUE(std::regex_match(facts.version, std::regex(R"(\d+\.\d+\.\d+)"))) << facts.version;
    wchar_t name[256] = {};
    DWORD length = 256;
    // On success, length holds the characters written without the terminating NUL, so exactly that
    // many are converted below.
    ASSERT_TRUE(::GetComputerNameExW(ComputerNameDnsHostname, name, &length));
    EXPECT_EQ(host_name(), platform::from_wide({name, length}));
    const auto locale = current_locale();
    ASSERT_TRUE(locale.has_value());
    // The locale must look like a language tag: two or three lower-case letters, then any number
    // of hyphen-led parts.
    EXPECT_TRUE(std::regex_match(*locale, std::regex(R"([a-z]{2,3}(-[A-Za-z0-9]+)*)"))) << *locale;
}

// The output stand-in beside this test program.
std::string output_standin() {
    // With a null module handle, GetModuleFileNameW gives this test program's own path, and the
    // helper executable is looked for in the same folder.
    wchar_t path[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    return platform::from_wide(
        (std::filesystem::path(path).parent_path() / L"caseloom-output-standin.exe").native());
}

// Both streams read together to their ends (each far beyond a pipe's buffer), NUL bytes kept,
// the exit code reported, and output past the bound refused with the program stopped.
TEST(WindowsRunProgram, CapturesBothStreamsWholeAndBoundsWhatItKeeps) {
    // The expectations show the three arguments as the stdout length, the stderr length and the
    // exit code. Stdout then ends in the three bytes x, NUL, y.
    const auto both = run_program(output_standin(), {"3000000", "2000000", "3"}, "");
    ASSERT_TRUE(both.has_value()) << both.error();
    EXPECT_EQ(both->out, std::string(3000000, 'a') + std::string("x\0y", 3));
    EXPECT_EQ(both->err, std::string(2000000, 'b'));
    EXPECT_EQ(both->code, 3);
    EXPECT_EQ(both->signal, std::nullopt);

    // Because the helper adds three bytes to the count it is given, max_program_output - 2 makes
    // one byte more than the bound, which is refused. max_program_output - 3 lands exactly on the
    // bound, which is kept.
    const auto just_over =
        run_program(output_standin(), {std::to_string(max_program_output - 2), "0", "0"}, "");
    ASSERT_FALSE(just_over.has_value());
    EXPECT_EQ(just_over.error(), "the program wrote more than 64 MiB of output and was stopped");
    const auto at_bound =
        run_program(output_standin(), {std::to_string(max_program_output - 3), "0", "0"}, "");
    ASSERT_TRUE(at_bound.has_value()) << at_bound.error();
    EXPECT_EQ(at_bound->out.size(), max_program_output);
}

}  // namespace
}  // namespace caseloom::shell::services
