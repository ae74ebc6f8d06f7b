/*
 * Splits "plugin:fs|read|x" into plug-in "fs" and command "read|x"; both parts view the caller's
 * string, which must outlive them.
 */
#include "shell/core/command_name.hpp"

namespace caseloom::shell {

std::optional<PluginCommandName> split_plugin_command(std::string_view name) {
    if (!name.starts_with(plugin_prefix)) return std::nullopt;
    name.remove_prefix(plugin_prefix.size());
    const auto bar = name.find('|');
    if (bar == std::string_view::npos) return std::nullopt;
    return PluginCommandName{name.substr(0, bar), name.substr(bar + 1)};
}

}  // namespace caseloom::shell
