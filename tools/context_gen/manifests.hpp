#pragma once
// The permission manifests of the shell's services and plug-ins, expanded from the compact form
// of config/manifests.json: an allow and a deny permission per command, and for folder-based
// scopes one permission or set per folder and template.
#include "platform/result.hpp"

#include <nlohmann/json.hpp>

#include <expected>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace caseloom::context_gen {

struct Permission {
    std::vector<std::string> allowed_commands;
    std::vector<std::string> denied_commands;
    std::optional<std::vector<nlohmann::json>> allowed_scope;
    std::optional<std::vector<nlohmann::json>> denied_scope;
};

struct Manifest {
    std::vector<std::string> default_members;
    std::map<std::string, Permission> permissions;         // by identifier
    std::map<std::string, std::vector<std::string>> sets;  // members by identifier
};

using Manifests = std::map<std::string, Manifest>;  // by manifest name

result<Manifests> expand_manifests(const nlohmann::json& compact);

}  // namespace caseloom::context_gen
