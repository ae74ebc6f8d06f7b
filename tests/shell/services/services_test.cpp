// The shell's "plugin:" routing as the window and the harness share it: the grant check, each
// service's answers, and the plug-ins' scopes.
#include "fake_file_manager.hpp"
#include "sandbox.hpp"
#include "shell/services/os_facts.hpp"
#include "shell/services/routes.hpp"
#include "tests/support/test_calls.hpp"

#include <gtest/gtest.h>
#include <sys/utsname.h>

#include <fstream>
#include <mutex>

namespace caseloom::shell::services {
namespace {

using testing::sandbox;
using testing::TestCall;

CommandGrant grant_for_main(std::optional<std::uint64_t> scope = std::nullopt) {
    return CommandGrant{std::nullopt, {GlobPattern::compile("main").value()}, {}, scope};
}

Grants test_grants() {
    Grants grants;
    for (const char* name :
         {"plugin:event|listen", "plugin:event|unlisten", "plugin:event|emit",
          "plugin:event|emit_to", "plugin:path|resolve_directory", "plugin:path|join",
          "plugin:path|basename", "plugin:opener|open_url", "plugin:opener|reveal_item_in_dir",
          "plugin:shell|open", "plugin:fs|exists", "plugin:os|arch", "plugin:process|exit",
          "plugin:app|name", "plugin:app|identifier"})
        grants.resolved.allowed[name].push_back(grant_for_main());
    grants.resolved.allowed["plugin:shell|execute"].push_back(grant_for_main(1));
    grants.resolved.command_scopes[1].allowed.push_back(
        {{"args", true}, {"cmd", "echo"}, {"name", "exec-echo"}, {"sidecar", false}});
    for (const char* url : {"mailto:*", "tel:*", "http://*", "https://*"})
        grants.resolved.global_scopes["opener"].allowed.push_back({{"url", url}});
    return grants;
}

struct Sent {
    std::string event;
    std::string payload;
    std::optional<EventTarget> to;
};

class ShellServicesTest : public ::testing::Test {
  protected:
    ShellServicesTest() {
        host.app = {"Caseloom", "0.1.0", "com.caseloom.app"};
        host.events = std::make_shared<EventHub>();
        host.send_event = [this](std::string event, std::string payload,
                                 std::optional<EventTarget> to) {
            const std::lock_guard lock(mutex);
            sent.push_back({std::move(event), std::move(payload), std::move(to)});
        };
        host.exit = [this](int code) { exit_code = code; };
        host.restart = [] {};
        services = ShellServices::build(plugins, grants, settings, host).value();
        routes = make_routes(
            [](Call& call) {
                if (call.name() != "get_os_username") return false;
                call.resolve("\"me\"");
                return true;
            },
            grants, *services);
    }

    // The answer's kind and JSON text, as "resolve <json>" or "reject <json>".
    std::string call(std::string name, nlohmann::json args = nlohmann::json::object(),
                     std::string window = "main") {
        TestCall test;
        route_call(test.make(std::move(name), std::move(args), runtime, window), routes);
        const auto answer = test.answer();
        if (!answer) return "no answer";
        return (answer->kind == Answer::Kind::resolve ? "resolve " : "reject ") + answer->json_text;
    }

    Runtime runtime{2};
    ServiceHost host;
    std::mutex mutex;
    std::vector<Sent> sent;
    std::optional<int> exit_code;
    Grants grants = test_grants();
    PluginSettings settings{{"shell", {{"open", ".*"}}}};
    std::vector<Plugin> plugins{opener_plugin(), shell_plugin(),   dialog_plugin(),
                                fs_plugin(),     process_plugin(), os_plugin()};
    std::unique_ptr<ShellServices> services;
    Routes routes;
};

TEST_F(ShellServicesTest, GrantCheckAndNotFound) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"plugin:dialog|message", R"(reject "Command plugin:dialog|message not allowed by ACL")"},
        {"plugin:os|hostname", R"(reject "Command plugin:os|hostname not allowed by ACL")"},
        {"Plugin:event|listen", R"(reject "Command Plugin:event|listen not found")"},
        // granted, but no service has it
        {"plugin:fs|exists", R"(reject "Command plugin:fs|exists not found")"},
        {"get_os_username", R"(resolve "me")"},
        {"xplugin:event|listen", R"(reject "Command xplugin:event|listen not found")"},
    };
    for (const auto& [name, expected] : cases) EXPECT_EQ(call(name), expected) << name;
    EXPECT_EQ(call("plugin:app|name", {}, "other"),
              R"(reject "Command plugin:app|name not allowed by ACL")");
}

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

TEST_F(ShellServicesTest, ListenEmitUnlisten) {
    const auto listened =
        call("plugin:event|listen",
             {{"event", "status_update"}, {"target", {{"kind", "Any"}}}, {"handler", 4}});
    ASSERT_TRUE(listened.starts_with("resolve ")) << listened;
    const auto id = std::stoul(listened.substr(8));
    EXPECT_EQ(host.events->deliveries("status_update", std::nullopt).at(0).handler, 4u);

    EXPECT_EQ(call("plugin:event|emit", {{"event", "status_update"}, {"payload", "a \"b\""}}),
              "resolve null");
    EXPECT_EQ(call("plugin:event|emit_to",
                   {{"event", "x"}, {"target", {{"kind", "Window"}, {"label", "main"}}}}),
              "resolve null");
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].payload, R"("a \"b\"")");
    EXPECT_FALSE(sent[0].to);
    EXPECT_EQ(sent[1].payload, "null");
    EXPECT_EQ(sent[1].to->label, "main");

    EXPECT_EQ(call("plugin:event|unlisten", {{"event", "status_update"}, {"eventId", id}}),
              "resolve null");
    EXPECT_TRUE(host.events->deliveries("status_update", std::nullopt).empty());

    EXPECT_TRUE(call("plugin:event|listen", {{"event", "bad name!"}, {"handler", 1}})
                    .starts_with("reject \"invalid args `event` for command `listen`"));
    EXPECT_EQ(call("plugin:event|emit_to", {{"event", "x"}}),
              R"(reject "invalid args `target` for command `emit_to`: missing required key")");
}

TEST_F(ShellServicesTest, DesktopFolderFromUserDirs) {
    EXPECT_EQ(call("plugin:path|resolve_directory", {{"directory", 18}}),
              "resolve " + nlohmann::json(sandbox().desktop().string()).dump());
    EXPECT_EQ(call("plugin:path|resolve_directory", {{"directory", 18}, {"path", "x"}}),
              "resolve " + nlohmann::json((sandbox().desktop() / "x").string()).dump());
    EXPECT_EQ(call("plugin:path|resolve_directory", {{"directory", 99}}),
              R"(reject "unknown folder code 99")");
}

TEST_F(ShellServicesTest, PathTexts) {
    EXPECT_EQ(call("plugin:path|join", {{"paths", {"/a/b", "../c", "d/"}}}), R"(resolve "/a/c/d")");
    EXPECT_EQ(call("plugin:path|basename", {{"path", "/a/report.txt"}, {"ext", ".txt"}}),
              R"(resolve "report")");
    EXPECT_EQ(call("plugin:path|join", {{"paths", 5}}),
              R"(reject "invalid args `paths` for command `join`: expected a list of strings")");
}

TEST_F(ShellServicesTest, OpenerOpensOnlyScopedUrls) {
    std::filesystem::remove(sandbox().opened_log());
    EXPECT_EQ(call("plugin:opener|open_url", {{"url", "file:///etc/passwd"}}),
              R"(reject "Not allowed to open url file:///etc/passwd")");
    EXPECT_EQ(call("plugin:opener|open_url", {{"url", "https://example.org/help"}}),
              "resolve null");
    EXPECT_EQ(sandbox().opened(1), "https://example.org/help\n");
}

TEST_F(ShellServicesTest, RevealWithoutAFileManagerOpensTheFolderThatHoldsIt) {
    std::filesystem::remove(sandbox().opened_log());
    const auto folder = sandbox().desktop() / "Support Files";
    std::filesystem::create_directories(folder);
    EXPECT_EQ(call("plugin:opener|reveal_item_in_dir", {{"path", folder.string() + "/"}}),
              "resolve null");
    EXPECT_EQ(sandbox().opened(1), sandbox().desktop().string() + "\n");
    EXPECT_TRUE(call("plugin:opener|reveal_item_in_dir", {{"path", (folder / "missing").string()}})
                    .starts_with("reject \"Failed to reveal "));
}

TEST_F(ShellServicesTest, RevealAsksTheFileManagerToShowTheItem) {
    std::filesystem::remove(sandbox().opened_log());
    const auto folder = sandbox().desktop() / "Velmora Support Log Files (me)";
    std::filesystem::create_directories(folder);
    testing::FakeFileManager file_manager;
    EXPECT_EQ(call("plugin:opener|reveal_item_in_dir", {{"path", folder.string()}}),
              "resolve null");
    EXPECT_EQ(file_manager.shown(),
              std::vector<std::string>{"file://" +
                                       sandbox().desktop().string().replace(
                                           sandbox().desktop().string().find(' '), 1, "%20") +
                                       "/Velmora%20Support%20Log%20Files%20(me)"});
    EXPECT_FALSE(std::filesystem::exists(sandbox().opened_log()));
}

TEST_F(ShellServicesTest, ShellOpenFollowsItsPatternAndExecuteItsScope) {
    std::filesystem::remove(sandbox().opened_log());
    EXPECT_EQ(call("plugin:shell|open", {{"path", "https://example.org/a"}}), "resolve null");
    EXPECT_EQ(sandbox().opened(1), "https://example.org/a\n");
    EXPECT_TRUE(
        call("plugin:shell|open", {{"path", "https://example.org/\nb"}}).starts_with("reject "));

    EXPECT_EQ(call("plugin:shell|execute", {{"program", "exec-echo"}, {"args", {"hi", "there"}}}),
              R"(resolve {"code":0,"signal":null,"stderr":"","stdout":"hi there\n"})");
    EXPECT_EQ(call("plugin:shell|execute", {{"program", "echo"}, {"args", {"hi"}}}),
              R"(reject "Scoped command echo not found")");
    EXPECT_EQ(
        call("plugin:shell|execute", {{"program", "exec-echo"}, {"options", {{"sidecar", true}}}}),
        R"(reject "The scoped command was called with the improper sidecar flag set")");
}

TEST_F(ShellServicesTest, ProcessExitEndsWithTheCode) {
    TestCall test;
    route_call(test.make("plugin:process|exit", nlohmann::json{{"code", 3}}, runtime), routes);
    EXPECT_EQ(exit_code, 3);
}

TEST(ShellServicesBuild, RefusesReservedDuplicateAndBadSettings) {
    Runtime runtime{1};
    ServiceHost host;
    const Grants grants;
    const auto error = [&](std::vector<Plugin> plugins, PluginSettings settings = {}) {
        auto built = ShellServices::build(plugins, grants, settings, host);
        return built ? std::string("built") : built.error();
    };
    EXPECT_EQ(error({Plugin{"event", "", nullptr}}),
              "the plug-in name event is kept for the shell");
    EXPECT_EQ(error({fs_plugin(), fs_plugin()}), "the plug-in fs was added twice");
    EXPECT_EQ(error({shell_plugin()}, {{"shell", {{"open", 5}}}}),
              "the plug-in shell failed to set up: the shell plug-in's \"open\" setting is not a "
              "pattern text");
    EXPECT_EQ(error({opener_plugin(), shell_plugin()}), "built");
}

}  // namespace
}  // namespace caseloom::shell::services
