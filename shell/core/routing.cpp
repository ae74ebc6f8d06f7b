/*
 * Routes one call: "plugin:" names must pass is_allowed before plugin_handler sees them, other
 * names go to command_handler, and a call nobody takes is rejected as not found. An unset
 * is_allowed refuses every plugin call.
 */
#include "shell/core/routing.hpp"

namespace caseloom::shell {

void route_call(Call call, const Routes& routes) {
    const bool is_plugin = call.name().starts_with(plugin_prefix);
    if (is_plugin) {
        if (!routes.is_allowed || !routes.is_allowed(call)) {
            call.reject_text("Command " + call.name() + " not allowed by ACL");
            return;
        }
        if (routes.plugin_handler && routes.plugin_handler(call)) return;
    } else if (routes.command_handler && routes.command_handler(call)) {
        return;
    }
    call.reject_text("Command " + call.name() + " not found");
}

}  // namespace caseloom::shell
