#pragma once
// The permission definitions that the shell's services and plug-ins publish: read-only data
// generated when the program is built, referred to where it lies.
#include <optional>
#include <span>
#include <string_view>

namespace caseloom::shell {

struct PermissionDef {
    std::string_view identifier;
    // Command names without the "plugin:<name>|" prefix.
    std::span<const std::string_view> allowed_commands;
    std::span<const std::string_view> denied_commands;
    // Scope values as JSON texts; absent for a permission that defines none.
    std::optional<std::span<const std::string_view>> allowed_scope;
    std::optional<std::span<const std::string_view>> denied_scope;
};

struct PermissionSetDef {
    std::string_view identifier;
    std::string_view description;
    // Identifiers of this manifest's permissions or sets, or "<manifest>:<identifier>".
    std::span<const std::string_view> members;
};

struct PermissionManifest {
    // "core", "core:<service>" or a plug-in's name.
    std::string_view name;
    PermissionSetDef default_set;
    std::span<const PermissionDef> permissions;  // sorted by identifier
    std::span<const PermissionSetDef> sets;      // sorted by identifier
};

}  // namespace caseloom::shell
