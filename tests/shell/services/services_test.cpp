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

}  // namespace
}  // namespace caseloom::shell::services
