#pragma once
// The names of plug-in commands: "plugin:<plug-in>|<command>".
#include <optional>
#include <string_view>

namespace caseloom::shell {

inline constexpr std::string_view plugin_prefix = "plugin:";

struct PluginCommandName {
    std::string_view plugin;
    std::string_view command;
};

// The plug-in and command parts of `name`, split at the first "|" after the prefix. Nothing for a
// name without the prefix or without a "|".
std::optional<PluginCommandName> split_plugin_command(std::string_view name);

}  // namespace caseloom::shell
