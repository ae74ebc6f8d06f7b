// Facts the services answer from more than one service: the app's identity and the system's.
#include "services_fixture.hpp"
#include "shell/services/os_facts.hpp"

#include <gtest/gtest.h>
#include <sys/utsname.h>

#include <string>

namespace caseloom::shell::services {
namespace {

TEST_F(ShellServicesTest, AppAndOsFacts) {
    EXPECT_EQ(call("plugin:app|name"), R"(resolve "Caseloom")");
    EXPECT_EQ(call("plugin:app|identifier"), R"(resolve "com.caseloom.app")");
    utsname names{};
    uname(&names);
    EXPECT_EQ(call("plugin:os|arch"), std::string("resolve \"") + names.machine + "\"");
    const auto& script = plugins.back().page_script;
    EXPECT_NE(script.find(os_facts_json(read_os_facts()).dump()), std::string::npos);
    EXPECT_NE(script.find("\"exe_extension\":\"\""), std::string::npos);
}

// Facts that are not valid UTF-8 (a distribution's version from /etc/os-release) reach the page
// and the answers with U+FFFD in their place; building the plug-in does not throw.
TEST(OsPlugin, FactsThatAreNotTextAreWrittenWithReplacement) {
    OsFacts facts = read_os_facts();
    facts.version = "12\xff";
    const Plugin plugin = os_plugin(facts);
    EXPECT_NE(plugin.page_script.find("\"version\":\"12\xef\xbf\xbd\""), std::string::npos)
        << plugin.page_script;

    ServiceHost host;
    const Grants grants;
    const auto server = plugin.setup({host, grants, nullptr}).value();
    testing::TestCall test;
    Runtime runtime{1};
    auto call = test.make("plugin:os|version", nlohmann::json::object(), runtime);
    EXPECT_TRUE(server("version", call));
    EXPECT_EQ(test.answer()->json_text, "\"12\xef\xbf\xbd\"");
}

}  // namespace
}  // namespace caseloom::shell::services
