#pragma once
// The permission grants and the check that the shell applies to every call from a page before
// anything of it runs.
#include "platform/result.hpp"
#include "shell/core/call.hpp"
#include "shell/core/glob_pattern.hpp"
#include "shell/core/permission_manifest.hpp"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace caseloom::shell {

// Values of one scope; what they mean belongs to the service or plug-in that reads them.
struct ScopeValues {
    std::vector<nlohmann::json> allowed;
    std::vector<nlohmann::json> denied;
};

// One grant of one command.
struct CommandGrant {
    // Absent: the grant is for pages served from the embedded assets; otherwise it is for remote
    // pages whose URL matches this pattern.
    std::optional<GlobPattern> remote_url;
    std::vector<GlobPattern> windows;
    std::vector<GlobPattern> webviews;
    std::optional<std::uint64_t> scope;  // key into ResolvedGrants::command_scopes
};

struct ResolvedGrants {
    // Keyed by full command name ("plugin:<name>|<command>"), byte order.
    std::map<std::string, std::vector<CommandGrant>, std::less<>> allowed;
    std::map<std::string, std::vector<CommandGrant>, std::less<>> denied;
    std::map<std::uint64_t, ScopeValues> command_scopes;
    std::map<std::string, ScopeValues, std::less<>> global_scopes;  // by plug-in name
};

struct Grants {
    std::span<const PermissionManifest> manifests;
    ResolvedGrants resolved;
};

// The manifest under which a program would publish permissions for its own commands; without it
// the program's commands are not checked.
inline constexpr std::string_view app_manifest_name = "__app-acl__";

// The shell's internal command by which a page fetches data queued on a channel; never checked.
inline constexpr std::string_view channel_fetch_command = "plugin:__channel__|fetch";

// The grants of `name` that match the caller, or the refusal text
// "Command <name> not allowed by ACL". Calls that the grants do not govern (the program's own
// commands, the channel fetch) pass with no grants.
using GrantCheck = result<std::vector<const CommandGrant*>>;
GrantCheck check_call(const Grants& grants, std::string_view name, const CallSource& caller);

// `Routes::is_allowed` for these grants; `grants` must outlive the function.
std::function<bool(const Call&)> make_grant_check(const Grants& grants);

}  // namespace caseloom::shell
