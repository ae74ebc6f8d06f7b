/*
 * Builds the Plugin records for "dialog", "fs", "process" and "os". Each record has a name, the
 * page script text and an optional setup function that makes a CommandServer from the PluginSetup.
 * "dialog" has only a script, while "fs" and "process" have no script and set up from the grants
 * and the host. "os" puts its facts into its script and serves the same facts.
 */
#include "shell/services/plugin.hpp"

#include "shell/core/json_text.hpp"
#include "shell/services/fs_plugin.hpp"
#include "shell/services/os_plugin.hpp"
#include "shell/services/page_scripts.hpp"
#include "shell/services/process_plugin.hpp"

namespace caseloom::shell::services {

namespace {

std::string with_facts(std::string_view script, const OsFacts& facts) {
    std::string text(script);
    constexpr std::string_view placeholder = "__CASELOOM_OS_FACTS__";
    // The facts come from the system's files, which need not be valid UTF-8.
    text.replace(text.find(placeholder), placeholder.size(), json::write(os_facts_json(facts)));
    return text;
}

}  // namespace

Plugin dialog_plugin() {
    return {"dialog", std::string(scripts::dialog_js), nullptr};
}

Plugin fs_plugin() {
    // The setup can fail: fs_server refuses grants whose scopes allow any path.
    return {"fs", "", [](const PluginSetup& setup) { return fs_server(setup.grants); }};
}

Plugin process_plugin() {
    return {"process", "", [](const PluginSetup& setup) -> result<CommandServer> {
                return process_server(setup.host);
            }};
}

Plugin os_plugin() {
    // The facts are read from the system once, when the plug-in record is built, not on each call.
    return os_plugin(read_os_facts());
}

Plugin os_plugin(OsFacts facts) {
    // The script must be built before `facts` is moved into the lambda; the script and the server
    // then hold the same values.
    auto script = with_facts(scripts::os_js, facts);
    return {"os", std::move(script),
            [facts = std::move(facts)](const PluginSetup&) -> result<CommandServer> {
                return os_server(facts);
            }};
}

}  // namespace caseloom::shell::services
