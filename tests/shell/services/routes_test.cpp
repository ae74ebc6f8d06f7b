// The grant check ahead of the services, and the assembly of the services with the plug-ins.
#include "services_fixture.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace caseloom::shell::services {
namespace {

TEST_F(ShellServicesTest, GrantCheckAndNotFound) {
    // Ungranted commands of known plug-ins are refused by the ACL; names with a different case or
    // an extra prefix are reported not found; get_os_username has no grant yet resolves through
    // the fixture's own handler.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"plugin:dialog|message", R"(reject "Command plugin:dialog|message not allowed by ACL")"},
        {"plugin:os|hostname", R"(reject "Command plugin:os|hostname not allowed by ACL")"},
        {"Plugin:event|listen", R"(reject "Command Plugin:event|listen not found")"},
        // granted, but no service has it
        {"plugin:fs|scope-app-index", R"(reject "Command plugin:fs|scope-app-index not found")"},
        {"get_os_username", R"(resolve "me")"},
        {"xplugin:event|listen", R"(reject "Command xplugin:event|listen not found")"},
    };
    for (const auto& [name, expected] : cases) EXPECT_EQ(call(name), expected) << name;
    // A page in another window: the grants alone decide, and the program's commands need none.
    EXPECT_EQ(call("plugin:app|name", {}, "other"),
              R"(reject "Command plugin:app|name not allowed by ACL")");
    // Event commands are granted only to the window "main", so a page in "other" is refused.
    EXPECT_EQ(call("plugin:event|listen", {}, "other"),
              R"(reject "Command plugin:event|listen not allowed by ACL")");
    EXPECT_EQ(call("get_os_username", {}, "other"), R"(resolve "me")");
}

TEST(ShellServicesBuild, RefusesReservedDuplicateAndBadSettings) {
    Runtime runtime{1};
    ServiceHost host;
    const Grants grants;
    // Builds with the given plug-ins and settings against empty grants and returns the error text,
    // or "built" on success.
    const auto error = [&](std::vector<Plugin> plugins, PluginSettings settings = {}) {
        auto built = ShellServices::build(plugins, grants, settings, host);
        return built ? std::string("built") : built.error();
    };
    EXPECT_EQ(error({Plugin{"event", "", nullptr}}),
              "the plug-in name event is kept for the shell");
    // Adding the same plug-in twice is refused by name, before either one is set up.
    EXPECT_EQ(error({fs_plugin(), fs_plugin()}), "the plug-in fs was added twice");
    // A number where the shell plug-in expects a pattern text fails its set-up, and the error
    // names both the plug-in and the setting.
    EXPECT_EQ(error({shell_plugin()}, {{"shell", {{"open", 5}}}}),
              "the plug-in shell failed to set up: the shell plug-in's \"open\" setting is not a "
              "pattern text");
    // Opener and shell together build even with empty grants and without the shell's "open"
    // setting.
    EXPECT_EQ(error({opener_plugin(), shell_plugin()}), "built");
}

}  // namespace
}  // namespace caseloom::shell::services
