#pragma once
// The plug-ins the program adds to the shell: a name, a page script added to every page ahead of
// the page's own scripts, and a set-up that turns the context's settings into the plug-in's
// command server when the application is built.
#include "platform/result.hpp"
#include "shell/core/grants.hpp"
#include "shell/services/os_facts.hpp"
#include "shell/services/service_host.hpp"

#include <expected>
#include <functional>
#include <string>

namespace caseloom::shell::services {

struct PluginSetup {
    ServiceHost& host;
    const Grants& grants;
    const nlohmann::json* settings;  // the plug-in's entry of the plug-in settings, or null
};

struct Plugin {
    std::string name;
    std::string page_script;  // empty: none
    // Null for a plug-in whose commands the shell does not serve.
    std::function<result<CommandServer>(const PluginSetup&)> setup;
};

// Each with its defaults. `os_plugin` reads the operating system's facts here.
Plugin opener_plugin();
Plugin shell_plugin();
Plugin dialog_plugin();
Plugin fs_plugin();
Plugin process_plugin();
Plugin os_plugin();
// The os plug-in with the facts given: its page script and its commands.
Plugin os_plugin(OsFacts facts);

}  // namespace caseloom::shell::services
