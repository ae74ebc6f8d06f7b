#pragma once
// Resolving the program's grant set against the manifests: which commands it allows or denies,
// for which windows, with which scopes.
#include "platform/result.hpp"
#include "tools/context_gen/manifests.hpp"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace caseloom::context_gen {

struct Grant {
    std::string remote_url;  // empty: pages served from the embedded assets
    std::vector<std::string> windows;
    std::vector<std::string> webviews;
    std::uint64_t scope = 0;  // 0: none

    bool operator==(const Grant&) const = default;
};

struct Scope {
    std::vector<nlohmann::json> allowed;
    std::vector<nlohmann::json> denied;
};

struct Resolution {
    std::map<std::string, std::vector<Grant>> allowed;  // by "plugin:<name>|<command>"
    std::map<std::string, std::vector<Grant>> denied;
    std::map<std::uint64_t, Scope> command_scopes;  // numbered from 1
    std::map<std::string, Scope> global_scopes;     // by plug-in name
};

// Every reference of `grant_set` expanded through the sets it names (recursively; a member
// "<manifest>:<id>" names another manifest's), each reached permission's commands granted under
// the service or plug-in name, and scope-only permissions added to their plug-in's global scope.
result<Resolution> resolve_grants(const nlohmann::json& grant_set, const Manifests& manifests);

}  // namespace caseloom::context_gen
