/*
 * Sets up ShellServicesTest: each test gets ShellServices built from six plug-ins, test_grants and
 * a shell "open" setting, with routes from make_routes that also carry a handler answering
 * get_os_username itself. The host's send_event and exit only record into sent and exit_code, so
 * tests read the effects there. call drives a TestCall through route_call and flattens its answer
 * to text.
 */
#pragma once
// The shell's services built with the plug-ins of the program, behind the routes the window and
// the harness share, with grants for the window "main" and a host that records what it is asked
// to send and how to exit.
#include "shell/core/event_hub.hpp"
#include "shell/core/glob_pattern.hpp"
#include "shell/core/grants.hpp"
#include "shell/core/routing.hpp"
#include "shell/core/runtime.hpp"
#include "shell/services/plugin.hpp"
#include "shell/services/service_host.hpp"
#include "shell/services/shell_services.hpp"
#include "tests/support/test_calls.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace caseloom::shell::services {

// The window pattern matches only the label "main"; scope, when given, is a key into
// command_scopes.
inline CommandGrant grant_for_main(std::optional<std::uint64_t> scope = std::nullopt) {
    return CommandGrant{std::nullopt, {GlobPattern::compile("main").value()}, {}, scope};
}

inline Grants test_grants() {
    Grants grants;
    for (const char* name :
         {"plugin:event|listen", "plugin:event|unlisten", "plugin:event|emit",
          "plugin:event|emit_to", "plugin:path|resolve_directory", "plugin:path|join",
          "plugin:path|basename", "plugin:opener|open_url", "plugin:opener|reveal_item_in_dir",
          "plugin:shell|open", "plugin:os|arch", "plugin:process|exit", "plugin:app|name",
          "plugin:app|identifier"})
        grants.resolved.allowed[name].push_back(grant_for_main());
    // The fs plug-in's default grants: its seven commands and two scope names, with an empty
    // global scope.
    for (const char* name :
         {"exists", "mkdir", "read_dir", "read_file", "read_text_file", "read_text_file_lines",
          "read_text_file_lines_next", "scope-app-index", "scope-app-recursive"})
        grants.resolved.allowed[std::string("plugin:fs|") + name].push_back(grant_for_main());
    // Assigning {} creates the fs entry as an empty scope, which fs_server accepts because it
    // allows no path.
    grants.resolved.global_scopes["fs"] = {};
    // shell execute's grant points at command scope 1, which allows only the cmd "echo" under the
    // name exec-echo, with args true and sidecar false.
    grants.resolved.allowed["plugin:shell|execute"].push_back(grant_for_main(1));
    grants.resolved.command_scopes[1].allowed.push_back(
        {{"args", true}, {"cmd", "echo"}, {"name", "exec-echo"}, {"sidecar", false}});
    // Only mailto, tel, http and https URLs are in the opener scope, so a file URL is refused.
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
        // Records each event with its payload text and optional target, so tests can read from
        // sent what emit and emit_to produced.
        host.send_event = [this](std::string event, std::string payload,
                                 std::optional<EventTarget> to) {
            const std::lock_guard lock(mutex);
            sent.push_back({std::move(event), std::move(payload), std::move(to)});
        };
        // The code is only recorded, so the test process keeps running after plugin:process|exit.
        host.exit = [this](int code) { exit_code = code; };
        host.restart = [] {};
        // value() throws if the build fails, so a bad plug-in set fails the fixture's
        // construction.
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
        testing::TestCall test;
        route_call(test.make(std::move(name), std::move(args), runtime, window), routes);
        const auto answer = test.answer();
        // "no answer" stands for a call the routes never answered, such as a process exit that
        // went through.
        if (!answer) return "no answer";
        return (answer->kind == Answer::Kind::resolve ? "resolve " : "reject ") + answer->json_text;
    }

    Runtime runtime{2};
    ServiceHost host;
    std::mutex mutex;
    std::vector<Sent> sent;
    std::optional<int> exit_code;
    Grants grants = test_grants();
    // ".*" is a pattern text, which the shell plug-in requires for its "open" setting.
    PluginSettings settings{{"shell", {{"open", ".*"}}}};
    std::vector<Plugin> plugins{opener_plugin(), shell_plugin(),   dialog_plugin(),
                                fs_plugin(),     process_plugin(), os_plugin()};
    std::unique_ptr<ShellServices> services;
    Routes routes;
};

}  // namespace caseloom::shell::services
