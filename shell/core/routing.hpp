#pragma once
// Routing of one call, shared by the window and the headless harness: "plugin:" names through
// the grant check to the shell's services, every other name to the program's command handler.
#include "shell/core/call.hpp"
#include "shell/core/command_name.hpp"

#include <functional>

namespace caseloom::shell {

// The program's handler: true when it took the call (answered it or moved it into a task). It
// must leave the call untouched when it returns false.
using CommandHandler = std::function<bool(Call&)>;

struct Routes {
    CommandHandler command_handler;
    // The grant check for "plugin:" names (permission grants); false refuses the call.
    std::function<bool(const Call&)> is_allowed;
    // The shell's services and plug-ins, reached only by allowed "plugin:" names. False when no
    // service has a command of that name.
    std::function<bool(Call&)> plugin_handler;
};

// Answers "Command <name> not allowed by ACL" for refused "plugin:" names and
// "Command <name> not found" where nobody handles the name.
void route_call(Call call, const Routes& routes);

}  // namespace caseloom::shell
