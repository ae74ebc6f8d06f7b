/*
 * Builds the table of command servers that answers "plugin:" calls: the event, path and app
 * services first, then each plug-in under its own name. Reserved names, repeated names and failed
 * set-ups are refused. `serve` splits the call's name into plug-in and command and hands the call
 * to the entry with that name. `make_routes` joins that serving with the program's handler and the
 * grant check of the grants.
 */
#include "shell/services/shell_services.hpp"

#include "shell/services/app_service.hpp"
#include "shell/services/event_service.hpp"
#include "shell/services/path_service.hpp"

#include <algorithm>
#include <array>

namespace caseloom::shell::services {
namespace {

// Names of the shell's own services (served here or not at all) and of its internal channel.
constexpr std::array<std::string_view, 11> reserved_names = {
    "core", "app",  "event", "path",      "window",     "webview",
    "menu", "tray", "image", "resources", "__channel__"};

}  // namespace

result<std::unique_ptr<ShellServices>> ShellServices::build(std::span<const Plugin> plugins,
                                                            const Grants& grants,
                                                            const PluginSettings& plugin_settings,
                                                            ServiceHost& host) {
    auto services = std::make_unique<ShellServices>();
    services->servers_.push_back({"event", event_service(host)});
    services->servers_.push_back({"path", path_service(host)});
    services->servers_.push_back({"app", app_service(host)});
    for (const auto& plugin : plugins) {
        if (std::ranges::find(reserved_names, plugin.name) != reserved_names.end())
            return std::unexpected("the plug-in name " + plugin.name + " is kept for the shell");
        // Compares against every entry added so far, the core services included.
        if (std::ranges::any_of(services->servers_,
                                [&](const Entry& entry) { return entry.name == plugin.name; }))
            return std::unexpected("the plug-in " + plugin.name + " was added twice");
        // A plug-in without a set-up still takes its name, so a later duplicate is refused.
        // `serve` finds a null server there and returns false for each of its commands.
        if (!plugin.setup) {
            services->servers_.push_back({plugin.name, nullptr});
            continue;
        }
        const auto settings = plugin_settings.find(plugin.name);
        // The plug-in gets a pointer into `plugin_settings` for its own entry, or null when it has
        // none.
        const PluginSetup setup{host, grants,
                                settings == plugin_settings.end() ? nullptr : &settings->second};
        // The first failing set-up ends the build, and the services built so far are freed with
        // it.
        auto server = plugin.setup(setup);
        if (!server)
            return std::unexpected("the plug-in " + plugin.name +
                                   " failed to set up: " + server.error());
        services->servers_.push_back({plugin.name, std::move(*server)});
    }
    return services;
}

bool ShellServices::serve(Call& call) const {
    const auto name = split_plugin_command(call.name());
    if (!name) return false;
    const auto entry = std::ranges::find(servers_, name->plugin, &Entry::name);
    // A name without the plug-in form, an unknown plug-in or a null server all give false, as does
    // a server that does not know the command.
    return entry != servers_.end() && entry->server && entry->server(name->command, call);
}

Routes make_routes(CommandHandler command_handler, const Grants& grants,
                   const ShellServices& services) {
    return Routes{
        .command_handler = std::move(command_handler),
        .is_allowed = make_grant_check(grants),
        .plugin_handler = [&services](Call& call) { return services.serve(call); },
    };
}

}  // namespace caseloom::shell::services
