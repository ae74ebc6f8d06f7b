#pragma once
// The application builder that every window backend shares: the plug-ins in the order added and
// the program's command handler, handed to `Backend::run` with the application context. The
// program builds and runs it through the alias of shell/app and names no backend's types.
#include "platform/result.hpp"
#include "shell/app_context.hpp"
#include "shell/routing.hpp"
#include "shell/services/plugin.hpp"

#include <vector>

namespace caseloom::shell::services {

// What a window backend is given besides the context.
struct AppSetup {
    std::vector<Plugin> plugins;
    // The shell's default takes no call.
    CommandHandler command_handler = [](Call&) { return false; };
};

template <class Backend>
class BasicAppBuilder {
  public:
    BasicAppBuilder& plugin(Plugin plugin) {
        setup_.plugins.push_back(std::move(plugin));
        return *this;
    }
    BasicAppBuilder& command_handler(CommandHandler handler) {
        setup_.command_handler = std::move(handler);
        return *this;
    }

    // Sets up the plug-ins and services; an error when that fails, before any window exists.
    // Otherwise opens the context's windows and runs the event loop on this thread, and never
    // returns: the backend ends the process itself.
    result<void> run(AppContext context) && {
        return Backend::run(std::move(setup_), std::move(context));
    }

  private:
    AppSetup setup_;
};

}  // namespace caseloom::shell::services
