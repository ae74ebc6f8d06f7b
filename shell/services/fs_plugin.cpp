/*
 * Decides whether the fs plug-in may be set up, then refuses every command it serves.
 * allows_a_path looks at the resolved grants: the plug-in's global "fs" scope, and every command
 * scope named by a grant of a "plugin:fs|" command. If any of these has a non-empty allowed list,
 * fs_server fails with a reason and no server is made.
 */
#include "shell/services/fs_plugin.hpp"

#include "shell/core/call_args.hpp"

#include <algorithm>
#include <string>

namespace caseloom::shell::services {
namespace {

constexpr std::string_view fs_prefix = "plugin:fs|";

// For example, a grant of "plugin:fs|read_file" whose scope id names a command_scopes entry with
// one allowed path makes this true. Grants without a scope, and scope ids not found in
// command_scopes, are skipped.
bool allows_a_path(const ResolvedGrants& grants) {
    if (const auto global = grants.global_scopes.find("fs");
        global != grants.global_scopes.end() && !global->second.allowed.empty())
        return true;
    for (const auto& [name, command_grants] : grants.allowed) {
        if (!name.starts_with(fs_prefix)) continue;
        for (const auto& grant : command_grants) {
            if (!grant.scope) continue;
            const auto scope = grants.command_scopes.find(*grant.scope);
            if (scope != grants.command_scopes.end() && !scope->second.allowed.empty()) return true;
        }
    }
    return false;
}

}  // namespace

result<CommandServer> fs_server(const Grants& grants) {
    if (allows_a_path(grants.resolved))
        return std::unexpected(
            "its scopes allow paths, and this shell gives the page no file access");
    return [](std::string_view command, Call& call) {
        // Commands outside fs_commands are left unanswered for another server.
        if (std::ranges::find(fs_commands, command) == fs_commands.end()) return false;
        auto path = CallArgs(call, command).string("path");
        // If "path" is missing or is not a string, the call is refused with that argument error
        // instead.
        call.reject_text(path ? "forbidden path: " + *path : path.error());
        return true;
    };
}

}  // namespace caseloom::shell::services
