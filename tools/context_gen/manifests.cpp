/*
 * Expands the compact JSON description of every manifest into full permission and set tables, one
 * manifest per top-level key. expand_manifests hands each named spec to expand, which adds an
 * allow and a deny permission per command, then the explicit permissions, then one scope
 * permission and set per folder and template, then the plain sets and the default members. Unknown
 * keys, and an identifier used both as a permission and as a set, are reported as errors. Any JSON
 * of the wrong shape or a missing "default" throws a nlohmann exception, which expand_manifests
 * turns into an error string.
 */
#include "tools/context_gen/manifests.hpp"

#include <algorithm>

namespace caseloom::context_gen {
namespace {

using Json = nlohmann::json;

std::string replace_all(std::string text, std::string_view from, std::string_view to) {
    // The next search starts past the inserted text, so a replacement is never rescanned;
    // "read_file_x" with "_" to "-" gives "read-file-x".
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

std::vector<std::string> strings(const Json& list) {
    return list.get<std::vector<std::string>>();
}

result<Permission> explicit_permission(const std::string& id, const Json& spec) {
    Permission permission;
    for (const auto& [key, value] : spec.items()) {
        // When a key is absent, its field keeps its default, and for the scopes that is an empty
        // optional rather than an empty list.
        if (key == "allow") {
            permission.allowed_commands = strings(value);
        } else if (key == "deny") {
            permission.denied_commands = strings(value);
        } else if (key == "allow_scope") {
            permission.allowed_scope = value.get<std::vector<Json>>();
        } else if (key == "deny_scope") {
            permission.denied_scope = value.get<std::vector<Json>>();
        } else {
            return std::unexpected("permission " + id + ": unknown key " + key);
        }
    }
    return permission;
}

result<Manifest> expand(const std::string& name, const Json& spec) {
    Manifest manifest;
    // Bound here: a range-for over a member of a temporary would outlive it.
    const Json commands = spec.value("commands", Json::array());
    const Json permissions = spec.value("permissions", Json::object());
    const Json folders = spec.value("folder_scopes", Json::object());
    const Json folder_permissions = spec.value("folder_scope_permissions", Json::object());
    const Json folder_sets = spec.value("folder_sets", Json::object());
    const Json sets = spec.value("sets", Json::object());
    for (const auto& command : commands) {
        const std::string c = command.get<std::string>();
        const std::string id = replace_all(c, "_", "-");
        // operator[] creates the entry, so the command "read_file" yields "allow-read-file" and
        // "deny-read-file".
        manifest.permissions["allow-" + id].allowed_commands = {c};
        manifest.permissions["deny-" + id].denied_commands = {c};
    }
    for (const auto& [id, permission_spec] : permissions.items()) {
        auto permission = explicit_permission(id, permission_spec);
        if (!permission) return std::unexpected(name + ": " + permission.error());
        // An explicit permission replaces a generated one with the same identifier entirely.
        manifest.permissions[id] = std::move(*permission);
    }
    for (const auto& [folder, paths] : folders.items()) {
        for (const auto& [id_template, value_templates] : folder_permissions.items()) {
            std::vector<Json> values;
            for (const auto& path : paths) {
                for (const auto& value_template : value_templates) {
                    values.push_back({{"path", replace_all(value_template.get<std::string>(),
                                                           "{path}", path.get<std::string>())}});
                }
            }
            // Only allowed_scope is assigned, so an explicit permission with the same identifier
            // keeps its other fields, and its allowed_scope is overwritten.
            manifest.permissions[replace_all(id_template, "{folder}", folder)].allowed_scope =
                std::move(values);
        }
        for (const auto& [id_template, members] : folder_sets.items()) {
            // Members are appended, so two folders whose template lacks "{folder}" fill one set
            // together.
            auto& set = manifest.sets[replace_all(id_template, "{folder}", folder)];
            for (const auto& member : members) {
                set.push_back(replace_all(member.get<std::string>(), "{folder}", folder));
            }
        }
    }
    for (const auto& [id, members] : sets.items()) {
        // Plain sets are assigned after the folder sets, so they replace any folder set with the
        // same identifier.
        manifest.sets[id] = strings(members);
    }
    // at() throws when "default" is missing, and the caller reports it as "manifests: ...".
    manifest.default_members = strings(spec.at("default"));

    static constexpr std::string_view known[] = {
        "commands",    "permissions", "folder_scopes", "folder_scope_permissions",
        "folder_sets", "sets",        "default"};
    for (const auto& [key, value] : spec.items()) {
        if (std::ranges::find(known, key) == std::end(known)) {
            return std::unexpected(name + ": unknown key " + key);
        }
    }
    // Checked after every source has been expanded, so a clash between a generated or folder
    // identifier and a set is caught too.
    for (const auto& [id, members] : manifest.sets) {
        if (manifest.permissions.contains(id)) {
            return std::unexpected(name + ": " + id + " is both a permission and a set");
        }
    }
    return manifest;
}

}  // namespace

result<Manifests> expand_manifests(const nlohmann::json& compact) {
    Manifests manifests;
    // Parse errors from any manifest stop the whole expansion, and no partial map is returned.
    try {
        for (const auto& [name, spec] : compact.items()) {
            auto manifest = expand(name, spec);
            if (!manifest) return std::unexpected(manifest.error());
            manifests.emplace(name, std::move(*manifest));
        }
    } catch (const nlohmann::json::exception& error) {
        return std::unexpected(std::string("manifests: ") + error.what());
    }
    return manifests;
}

}  // namespace caseloom::context_gen
