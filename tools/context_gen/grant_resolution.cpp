/*
 * Expands each entry of a grant set into the permissions it reaches through the manifests. Each
 * reached permission is then filed either as per-command grants or as global scope values.
 * split_reference parses each reference. reach recurses through default members and named sets,
 * collecting permissions in first-reach order. add_grant merges grants into the command tables
 * without duplicates. An object entry's allow and deny lists are stored once under a new number,
 * and each grant made from that entry carries that number.
 */
#include "tools/context_gen/grant_resolution.hpp"

#include <algorithm>
#include <set>

namespace caseloom::context_gen {
namespace {

using Json = nlohmann::json;

struct PermissionRef {
    std::string manifest;
    std::string identifier;
    auto operator<=>(const PermissionRef&) const = default;
};

// "<manifest>:<identifier>", the manifest name itself possibly holding a colon ("core:path").
result<PermissionRef> split_reference(const std::string& reference) {
    // The last colon splits the reference, so "core:path:read" gives manifest "core:path" and
    // identifier "read". A reference with no colon, an empty manifest or an empty identifier is an
    // error.
    const std::size_t colon = reference.rfind(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 == reference.size()) {
        return std::unexpected("permission reference " + reference + " names no manifest");
    }
    return PermissionRef{reference.substr(0, colon), reference.substr(colon + 1)};
}

// The permissions that `ref` stands for, in order of first reach.
result<void> reach(const Manifests& manifests, const PermissionRef& ref,
                   std::set<PermissionRef>& seen, std::vector<PermissionRef>& reached,
                   int depth = 0) {
    // Only permissions are recorded in `seen`, not sets. A set that names itself, directly or
    // through other sets, would therefore recurse without end; the depth limit turns that into an
    // error.
    if (depth > 32) return std::unexpected("permission sets nest too deep at " + ref.identifier);
    const auto manifest = manifests.find(ref.manifest);
    if (manifest == manifests.end()) return std::unexpected("no manifest named " + ref.manifest);
    const Manifest& m = manifest->second;
    // Permissions are looked up before sets, so an identifier that names both resolves to the
    // permission.
    if (m.permissions.contains(ref.identifier)) {
        // A permission reached twice within one expansion is listed once, at its first position.
        if (seen.insert(ref).second) reached.push_back(ref);
        return {};
    }
    const std::vector<std::string>* members = nullptr;
    if (ref.identifier == "default") {
        members = &m.default_members;
    } else if (const auto set = m.sets.find(ref.identifier); set != m.sets.end()) {
        members = &set->second;
    } else {
        return std::unexpected(ref.manifest + " has no permission or set " + ref.identifier);
    }
    for (const auto& member : *members) {
        PermissionRef next{ref.manifest, member};
        // Members without a colon stay in the current manifest; members with one are parsed as a
        // full reference.
        if (member.find(':') != std::string::npos) {
            auto split = split_reference(member);
            if (!split) return std::unexpected(split.error());
            next = *split;
        }
        if (auto done = reach(manifests, next, seen, reached, depth + 1); !done) return done;
    }
    return {};
}

// "core:<service>" grants "plugin:<service>|…"; a plug-in's manifest its own name.
std::string service_name(const std::string& manifest) {
    // "core:path" gives "path", while "notes" stays "notes".
    return manifest.starts_with("core:") ? manifest.substr(5) : manifest;
}

void add_grant(std::map<std::string, std::vector<Grant>>& table, const std::string& name,
               const Grant& grant) {
    auto& grants = table[name];
    // Grant equality compares every field. Two entries that reach the same permission with the
    // same remote URL, windows, webviews and scope therefore add one row.
    if (std::ranges::find(grants, grant) == grants.end()) grants.push_back(grant);
}

void append(std::vector<Json>& to, const std::optional<std::vector<Json>>& values) {
    if (values) to.insert(to.end(), values->begin(), values->end());
}

}  // namespace

result<Resolution> resolve_grants(const nlohmann::json& grant_set, const Manifests& manifests) {
    Resolution resolution;
    try {
        const auto windows = grant_set.at("windows").get<std::vector<std::string>>();
        const auto webviews = grant_set.value("webviews", std::vector<std::string>{});
        const auto remote_urls = grant_set.value("remote_urls", std::vector<std::string>{});
        std::vector<std::string> contexts = remote_urls;
        // With no remote URLs, one empty URL makes every grant apply to locally served pages only.
        // With two remote URLs, each command gets two grants instead.
        if (contexts.empty()) contexts.emplace_back();  // local only

        std::uint64_t next_scope = 1;
        for (const auto& entry : grant_set.at("permissions")) {
            const bool scoped = entry.is_object();
            const std::string reference =
                scoped ? entry.at("permission").get<std::string>() : entry.get<std::string>();
            // Plain string entries get scope 0. Each object entry takes the next number from 1, so
            // the third object entry gets scope 3.
            std::uint64_t scope = 0;
            if (scoped) {
                scope = next_scope++;
                resolution.command_scopes[scope] = {entry.value("allow", std::vector<Json>{}),
                                                    entry.value("deny", std::vector<Json>{})};
            }
            auto ref = split_reference(reference);
            if (!ref) return std::unexpected(ref.error());
            // Expansion state is fresh for each entry; duplicates across entries are merged by
            // add_grant instead.
            std::set<PermissionRef> seen;
            std::vector<PermissionRef> reached;
            if (auto done = reach(manifests, *ref, seen, reached); !done) {
                return std::unexpected(done.error());
            }
            for (const auto& permission_ref : reached) {
                // These lookups cannot miss, because reach lists only references whose permission
                // it found.
                const Permission& permission =
                    manifests.at(permission_ref.manifest).permissions.at(permission_ref.identifier);
                const std::string service = service_name(permission_ref.manifest);
                // A permission with no commands only widens its service's global scope, whatever
                // the windows and the entry's scope number.
                if (permission.allowed_commands.empty() && permission.denied_commands.empty()) {
                    Scope& global = resolution.global_scopes[service];
                    append(global.allowed, permission.allowed_scope);
                    append(global.denied, permission.denied_scope);
                    continue;
                }
                for (const auto& remote_url : contexts) {
                    const Grant grant{remote_url, windows, webviews, scope};
                    for (const auto& c : permission.allowed_commands) {
                        // Example: command "resolve" of manifest "core:path" is filed under
                        // "plugin:path|resolve".
                        add_grant(resolution.allowed, "plugin:" + service + "|" + c, grant);
                    }
                    for (const auto& c : permission.denied_commands) {
                        add_grant(resolution.denied, "plugin:" + service + "|" + c, grant);
                    }
                }
            }
        }
    } catch (const nlohmann::json::exception& error) {
        // Missing or wrongly typed fields in the grant set end up here, as an error result instead
        // of an exception.
        return std::unexpected(std::string("grant set: ") + error.what());
    }
    return resolution;
}

}  // namespace caseloom::context_gen
