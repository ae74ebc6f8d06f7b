#pragma once
// The window program's application builder: plug-ins in the order added, the program's command
// handler, and build-and-run with the application context.
#include "shell/core/app_context.hpp"
#include "shell/core/services/plugin.hpp"

#include <expected>
#include <functional>
#include <string>
#include <vector>

namespace caseloom::shell::gtk {

using CommandHandler = std::function<bool(Call&)>;

class AppBuilder {
  public:
    // The shell's defaults: no plug-ins, and a command handler that takes no call.
    AppBuilder();

    AppBuilder& plugin(services::Plugin plugin);
    AppBuilder& command_handler(CommandHandler handler);

    // Sets up the plug-ins and services; an error when that fails, before any window exists.
    // Otherwise opens the context's windows and runs the event loop on this thread, and never
    // returns: closing the window ends the process with 0, a window that cannot be created with
    // "Failed to setup app: …" and 101.
    std::expected<void, std::string> run(AppContext context) &&;

    const std::vector<services::Plugin>& plugins() const { return plugins_; }

  private:
    std::vector<services::Plugin> plugins_;
    CommandHandler command_handler_;
};

}  // namespace caseloom::shell::gtk
