#pragma once
// The shell without its window: the context's grants and plug-in settings, the plug-ins and the
// shell's services, routed to the program's command handler. The window and the headless
// harness both build it, so a call is routed alike in both.
#include "platform/result.hpp"
#include "shell/core/app_context.hpp"
#include "shell/core/routing.hpp"
#include "shell/services/plugin.hpp"
#include "shell/services/shell_services.hpp"

#include <memory>
#include <span>

namespace caseloom::shell::services {

// What the services need of whoever runs them: sending events, ending and restarting the process.
struct HostActions {
    decltype(ServiceHost::send_event) send_event;
    decltype(ServiceHost::exit) exit;
    decltype(ServiceHost::restart) restart;
};

class AssembledShell {
  public:
    // Fails when a plug-in fails its set-up. `context` must outlive the shell.
    static result<std::unique_ptr<AssembledShell>> build(const AppContext& context,
                                                         std::span<const Plugin> plugins,
                                                         CommandHandler command_handler,
                                                         HostActions actions);

    const Routes& routes() const { return routes_; }
    EventHub& events() const { return *host_.events; }

  private:
    AssembledShell() = default;
    ServiceHost host_;
    std::unique_ptr<ShellServices> services_;
    Routes routes_;
};

}  // namespace caseloom::shell::services
