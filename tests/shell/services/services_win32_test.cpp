// The services on Windows: the known folders behind the base-directory codes, the system's facts,
// and the opener and shell plug-ins, which are not served here.
#include "shell/services/os_facts.hpp"
#include "shell/services/path_service.hpp"
#include "shell/services/plugin.hpp"
#include "shell/services/shell_services.hpp"
#include "tests/support/test_calls.hpp"

#include <gtest/gtest.h>

#include "platform/wide_win32.hpp"

#include <windows.h>

#include <knownfolders.h>
#include <shlobj.h>

#include <regex>
#include <string>

namespace caseloom::shell::services {
namespace {

std::string known_folder(const KNOWNFOLDERID& id) {
    wchar_t* path = nullptr;
    EXPECT_TRUE(SUCCEEDED(::SHGetKnownFolderPath(id, KF_FLAG_DEFAULT, nullptr, &path)));
    std::string text = platform::from_wide(path);
    ::CoTaskMemFree(path);
    return text;
}

TEST(WindowsBaseDirectories, AreTheUsersKnownFolders) {
    const AppIdentity app{"Caseloom", "0.1.0", "com.caseloom.app"};
    EXPECT_EQ(base_directory(18, app).value(), known_folder(FOLDERID_Desktop));
    EXPECT_EQ(base_directory(6, app).value(), known_folder(FOLDERID_Documents));
    EXPECT_EQ(base_directory(21, app).value(), known_folder(FOLDERID_Profile));
    EXPECT_EQ(base_directory(14, app).value(),
              known_folder(FOLDERID_RoamingAppData) + "\\com.caseloom.app");
    EXPECT_EQ(base_directory(17, app).value(),
              known_folder(FOLDERID_LocalAppData) + "\\com.caseloom.app\\logs");
    EXPECT_FALSE(base_directory(12, app).value().ends_with("\\"));
    EXPECT_EQ(base_directory(22, app).error(), "there is no runtime folder on Windows");
    EXPECT_EQ(base_directory(99, app).error(), "unknown folder code 99");
}

TEST(WindowsOsFacts, NameTheSystem) {
    const OsFacts facts = read_os_facts();
    EXPECT_EQ(facts.eol, "\r\n");
    EXPECT_EQ(facts.os_type, "windows");
    EXPECT_EQ(facts.family, "windows");
    EXPECT_EQ(facts.exe_extension, "exe");
    EXPECT_TRUE(std::regex_match(facts.version, std::regex(R"(\d+\.\d+\.\d+)"))) << facts.version;
    wchar_t name[256] = {};
    DWORD length = 256;
    ASSERT_TRUE(::GetComputerNameExW(ComputerNameDnsHostname, name, &length));
    EXPECT_EQ(host_name(), platform::from_wide({name, length}));
    const auto locale = current_locale();
    ASSERT_TRUE(locale.has_value());
    EXPECT_TRUE(std::regex_match(*locale, std::regex(R"([a-z]{2,3}(-[A-Za-z0-9]+)*)"))) << *locale;
}

TEST(WindowsPlugins, OpenerAndShellAreNotServed) {
    ServiceHost host;
    const Grants grants;
    const std::vector<Plugin> plugins = {opener_plugin(), shell_plugin()};
    auto services = ShellServices::build(plugins, grants, {}, host);
    ASSERT_TRUE(services.has_value()) << services.error();
    EXPECT_FALSE(plugins[0].page_script.empty());
    Runtime runtime{1};
    for (const char* name : {"plugin:opener|reveal_item_in_dir", "plugin:shell|open"}) {
        testing::TestCall call;
        auto made = call.make(name, nlohmann::json::object(), runtime);
        EXPECT_FALSE((*services)->serve(made)) << name;
    }
}

}  // namespace
}  // namespace caseloom::shell::services
