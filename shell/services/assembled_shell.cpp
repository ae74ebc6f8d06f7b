/*
 * Builds the windowless shell in order: the host's app identity, a new event hub and the runner's
 * actions are set first, then the plug-ins and services are built against that host, and only then
 * are the routes made from the command handler and those services.
 */
#include "shell/services/assembled_shell.hpp"

namespace caseloom::shell::services {

result<std::unique_ptr<AssembledShell>> AssembledShell::build(const AppContext& context,
                                                              std::span<const Plugin> plugins,
                                                              CommandHandler command_handler,
                                                              HostActions actions) {
    // The constructor is private, so make_unique cannot reach it; new is called here instead.
    std::unique_ptr<AssembledShell> shell(new AssembledShell());
    const auto& settings = context.settings;
    shell->host_.app = {settings.product_name, settings.version, settings.identifier};
    shell->host_.events = std::make_shared<EventHub>();
    shell->host_.send_event = std::move(actions.send_event);
    shell->host_.exit = std::move(actions.exit);
    shell->host_.restart = std::move(actions.restart);

    // The shell lives on the heap, so host_ keeps one address when the returned pointer moves,
    // which matters to servers that hold the host by reference, as app_service's does.
    auto services = ShellServices::build(plugins, context.grants, settings.plugins, shell->host_);
    // A failed plug-in set-up returns its error, and the partly filled shell is freed with its
    // unique_ptr.
    if (!services) return std::unexpected(services.error());
    shell->services_ = std::move(*services);
    shell->routes_ = make_routes(std::move(command_handler), context.grants, *shell->services_);
    return shell;
}

}  // namespace caseloom::shell::services
