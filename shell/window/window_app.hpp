#pragma once
// The window flow that every engine shares: the shell assembled around the program's command
// handler, the context's windows opened with the bridge and the plug-ins' page scripts, each
// page's calls read, routed and answered, events fanned out to the pages that listen, and a page
// whose engine process dies reloaded once.
#include "platform/result.hpp"
#include "shell/core/app_context.hpp"
#include "shell/core/routing.hpp"
#include "shell/services/plugin.hpp"
#include "shell/window/engine.hpp"

#include <memory>
#include <vector>

namespace caseloom::shell::window {

// What the program hands the window besides the context.
struct AppSetup {
    std::vector<services::Plugin> plugins;
    // The shell's default takes no call.
    CommandHandler command_handler = [](Call&) { return false; };
};

// Sets up the plug-ins and services; an error when that fails, before any window exists.
// Otherwise opens the context's windows on `engine` and runs its loop, and never returns:
// closing the window ends the process with 0, a window that cannot be created with "Failed to
// setup app: …" and 101.
result<void> run_app(std::unique_ptr<Engine> engine, AppSetup setup, AppContext context);

}  // namespace caseloom::shell::window
