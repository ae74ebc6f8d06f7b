#pragma once
// What the configured scopes mean to the plug-ins that read them.
#include "platform/result.hpp"
#include "shell/core/grants.hpp"

#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace caseloom::shell {

// The scopes a plug-in command sees: the command scopes of its matching grants, in grant order,
// and its plug-in's global scope (null when the plug-in has none).
struct CommandScopes {
    std::vector<const ScopeValues*> command;
    const ScopeValues* global = nullptr;
};

// `command_name` is the full "plugin:<name>|<command>"; `matching` what `check_call` gave.
CommandScopes scopes_for(const Grants& grants, std::string_view command_name,
                         std::span<const CommandGrant* const> matching);

// What the shell plug-in's `execute` starts for the scoped name `program`.
struct ScopedCommand {
    std::string program;  // the value's "cmd"
    std::vector<std::string> args;
};

// Looks `program` up by the scope values' "name". Fails with "Scoped command <program> not
// found", or with "The scoped command was called with the improper sidecar flag set" when the
// value's "sidecar" differs from `sidecar`. "args": true lets any argument list through and
// false none; this shell has no per-position argument rules.
result<ScopedCommand> resolve_scoped_command(const CommandScopes& scopes, std::string_view program,
                                             std::vector<std::string> args, bool sidecar);

// The opener's `open_url`: allowed when `url` matches an allowed {"url": pattern} value and no
// denied one (as url_matches_pattern compares them); otherwise "Not allowed to open url <url>".
result<void> check_open_url(const CommandScopes& scopes, std::string_view url);

// The shell plug-in's `open`: `target` must match the configured pattern anchored at both ends
// (a regular expression, as in the plug-in's "open" setting, read by RegexPattern).
bool is_open_target_allowed(std::string_view pattern, std::string_view target);

}  // namespace caseloom::shell
