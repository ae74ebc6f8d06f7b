// The fs plug-in behind the routes, with the program's fs grants: a scope that allows no path.
#include "shell/services/fs_plugin.hpp"
#include "services_fixture.hpp"

#include <gtest/gtest.h>

#include <string>

namespace caseloom::shell::services {
namespace {

TEST_F(ShellServicesTest, FsRefusesEveryPathOutsideItsEmptyScope) {
    for (const auto command : fs_commands) {
        const std::string name = "plugin:fs|" + std::string(command);
        EXPECT_EQ(call(name, {{"path", "/etc/passwd"}}), R"(reject "forbidden path: /etc/passwd")")
            << name;
        EXPECT_EQ(call(name, {{"path", "$APPDATA/notes.txt"}, {"options", {{"baseDir", 14}}}}),
                  R"(reject "forbidden path: $APPDATA/notes.txt")")
            << name;
        EXPECT_EQ(call(name), "reject \"invalid args `path` for command `" + std::string(command) +
                                  "`: missing required key\"")
            << name;
    }
    // Granted scope names, but no commands; and commands outside the grants.
    EXPECT_EQ(call("plugin:fs|scope-app-recursive", {{"path", "/"}}),
              R"(reject "Command plugin:fs|scope-app-recursive not found")");
    EXPECT_EQ(call("plugin:fs|write_file", {{"path", "/tmp/x"}}),
              R"(reject "Command plugin:fs|write_file not allowed by ACL")");
    EXPECT_EQ(call("plugin:fs|exists", {{"path", "/"}}, "other"),
              R"(reject "Command plugin:fs|exists not allowed by ACL")");
}

TEST(FsPlugin, SetsUpOnlyWhereItsScopesAllowNoPath) {
    // An empty global scope; the shell plug-in's execute scope is none of the fs plug-in's.
    Grants empty = test_grants();
    EXPECT_TRUE(fs_server(empty).has_value());

    const std::string refusal =
        "its scopes allow paths, and this shell gives the page no file access";
    Grants global = test_grants();
    global.resolved.global_scopes["fs"].allowed.push_back({{"path", "$APPDATA/**"}});
    EXPECT_EQ(fs_server(global).error(), refusal);

    Grants command = test_grants();
    command.resolved.allowed["plugin:fs|read_file"] = {grant_for_main(7)};
    command.resolved.command_scopes[7].allowed.push_back({{"path", "$HOME/*"}});
    EXPECT_EQ(fs_server(command).error(), refusal);

    // Denied paths alone allow nothing.
    Grants denied = test_grants();
    denied.resolved.global_scopes["fs"].denied.push_back({{"path", "$HOME/**"}});
    EXPECT_TRUE(fs_server(denied).has_value());
}

}  // namespace
}  // namespace caseloom::shell::services
