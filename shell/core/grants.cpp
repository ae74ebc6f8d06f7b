/*
 * Decides whether a page's call may run. is_governed exempts the channel fetch, and also the
 * program's own commands while no manifest carries the program's ACL name. check_call then refuses
 * on any matching deny grant before it collects the matching allow grants. A grant matches by
 * where the page came from and by its window or web view label.
 */
#include "shell/core/grants.hpp"

#include "shell/core/command_name.hpp"
#include "shell/core/origin.hpp"

#include <algorithm>

namespace caseloom::shell {
namespace {

bool any_matches(const std::vector<GlobPattern>& patterns, std::string_view text) {
    return std::ranges::any_of(patterns, [&](const GlobPattern& p) { return p.matches(text); });
}

bool grant_matches(const CommandGrant& grant, const CallSource& caller) {
    const bool local_caller = is_embedded_origin(caller.origin);
    // With remote_url set, only callers whose origin is not embedded and matches the pattern
    // qualify; without it, only callers whose origin is_embedded_origin accepts.
    const bool context_matches =
        grant.remote_url ? !local_caller && grant.remote_url->matches(caller.origin) : local_caller;
    // Either label is enough; a grant whose windows and webviews lists are both empty matches no
    // caller.
    return context_matches && (any_matches(grant.webviews, caller.webview_label) ||
                               any_matches(grant.windows, caller.window_label));
}

bool is_governed(const Grants& grants, std::string_view name) {
    if (name == channel_fetch_command) return false;
    if (name.starts_with(plugin_prefix)) return true;
    // This ignores name: once the program's manifest exists, every command without the plug-in
    // prefix is checked.
    return std::ranges::any_of(grants.manifests, [](const PermissionManifest& manifest) {
        return manifest.name == app_manifest_name;
    });
}

std::string refusal(std::string_view name) {
    return "Command " + std::string(name) + " not allowed by ACL";
}

}  // namespace

GrantCheck check_call(const Grants& grants, std::string_view name, const CallSource& caller) {
    if (!is_governed(grants, name)) return std::vector<const CommandGrant*>{};

    const auto& resolved = grants.resolved;
    // Deny wins: one matching deny grant refuses the call even when allow grants also match.
    if (const auto denied = resolved.denied.find(name); denied != resolved.denied.end()) {
        if (std::ranges::any_of(denied->second,
                                [&](const CommandGrant& g) { return grant_matches(g, caller); })) {
            return std::unexpected(refusal(name));
        }
    }
    const auto allowed = resolved.allowed.find(name);
    if (allowed == resolved.allowed.end()) return std::unexpected(refusal(name));
    std::vector<const CommandGrant*> matching;
    for (const CommandGrant& grant : allowed->second) {
        if (grant_matches(grant, caller)) matching.push_back(&grant);
    }
    if (matching.empty()) return std::unexpected(refusal(name));
    // The pointers point into grants.resolved.allowed and stay valid only while that map is left
    // unchanged.
    return matching;
}

std::function<bool(const Call&)> make_grant_check(const Grants& grants) {
    return [&grants](const Call& call) {
        // Only pass or fail survives here; the matching grants and the refusal text are dropped.
        return check_call(grants, call.name(), call.source()).has_value();
    };
}

}  // namespace caseloom::shell
