#pragma once
// The shell's services and the program's plug-ins assembled for routing, and the one function
// that gives the window and the headless harness the same `Routes`.
#include "platform/result.hpp"
#include "shell/core/app_context.hpp"
#include "shell/core/routing.hpp"
#include "shell/services/plugin.hpp"

#include <memory>
#include <span>
#include <vector>

namespace caseloom::shell::services {

class ShellServices {
  public:
    // Sets up each plug-in with its entry of `plugin_settings`. Fails when a plug-in takes a name
    // the shell keeps for its own services, is added twice, or fails its own set-up. `grants` and
    // `host` must outlive the services.
    static result<std::unique_ptr<ShellServices>> build(std::span<const Plugin> plugins,
                                                        const Grants& grants,
                                                        const PluginSettings& plugin_settings,
                                                        ServiceHost& host);

    // Serves an allowed "plugin:<name>|<command>" call: false when no service has that command.
    bool serve(Call& call) const;

  private:
    struct Entry {
        std::string name;
        CommandServer server;
    };
    std::vector<Entry> servers_;  // core services first, then the plug-ins in the order added
};

// The routes: `command_handler` for the program's names, the grant check of `grants`, and
// `services` for "plugin:" names. `grants` and `services` must outlive the routes.
Routes make_routes(CommandHandler command_handler, const Grants& grants,
                   const ShellServices& services);

}  // namespace caseloom::shell::services
