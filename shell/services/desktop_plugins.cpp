// The opener and shell plug-ins: their grants and scopes, the same on every system; the desktop
// behind them is each system's own (desktop.hpp).
#include "platform/result.hpp"
#include "shell/services/plugin.hpp"

#include "shell/core/scopes.hpp"
#include "shell/services/opener_plugin.hpp"
#include "shell/services/page_scripts.hpp"
#include "shell/services/shell_plugin.hpp"

namespace caseloom::shell::services {
namespace {

// The scopes that the grants give this call (its matching grants' command scopes and the
// plug-in's global scope).
CommandScopes call_scopes(const Grants& grants, const Call& call) {
    const auto matching = check_call(grants, call.name(), call.source());
    if (!matching) return {};
    return scopes_for(grants, call.name(), *matching);
}

// The shell plug-in's "open" setting: a pattern text, or false / absent for "open nothing".
result<std::optional<std::string>> open_pattern(const nlohmann::json* settings) {
    if (!settings) return std::optional<std::string>{};
    if (!settings->is_object())
        return std::unexpected("the shell plug-in's settings are not an object");
    const auto open = settings->find("open");
    if (open == settings->end() || *open == false) return std::optional<std::string>{};
    if (!open->is_string())
        return std::unexpected("the shell plug-in's \"open\" setting is not a pattern text");
    return open->get<std::string>();
}

}  // namespace

Plugin opener_plugin() {
    return {"opener", std::string(scripts::opener_js),
            [](const PluginSetup& setup) -> result<CommandServer> {
                const Grants& grants = setup.grants;
                return opener_server([&grants](const Call& call, std::string_view url) {
                    return check_open_url(call_scopes(grants, call), url);
                });
            }};
}

Plugin shell_plugin() {
    return {"shell", std::string(scripts::shell_js),
            [](const PluginSetup& setup) -> result<CommandServer> {
                auto pattern = open_pattern(setup.settings);
                if (!pattern) return std::unexpected(pattern.error());
                const Grants& grants = setup.grants;
                return shell_server(
                    [pattern = std::move(*pattern)](std::string_view target) {
                        return pattern && is_open_target_allowed(*pattern, target);
                    },
                    [&grants](const Call& call, std::string_view program,
                              std::vector<std::string> args, bool sidecar) {
                        return resolve_scoped_command(call_scopes(grants, call), program,
                                                      std::move(args), sidecar);
                    });
            }};
}

}  // namespace caseloom::shell::services
