/*
 * Applies resolved scopes to scoped commands. scopes_for gathers the scope values of the grants
 * that matched a command, plus its plug-in's global scope. The checks below search command scopes
 * before the global one. A value in an allowed list counts only when no denied list also has a
 * match. resolve_scoped_command checks a program's entry, check_open_url matches URL patterns, and
 * is_open_target_allowed tests a target against a settings pattern.
 */
#include "shell/core/scopes.hpp"

#include "shell/core/command_name.hpp"
#include "shell/core/regex_pattern.hpp"
#include "shell/core/url_pattern.hpp"

#include <algorithm>

namespace caseloom::shell {
namespace {

// Every value of `list` from the command scopes, then from the global scope.
template <typename Visit>
bool any_value(const CommandScopes& scopes, std::vector<nlohmann::json> ScopeValues::*list,
               Visit&& visit) {
    // Stops at the first value for which `visit` is true; the global scope may be null.
    for (const ScopeValues* scope : scopes.command) {
        if (std::ranges::any_of(scope->*list, visit)) return true;
    }
    return scopes.global && std::ranges::any_of(scopes.global->*list, visit);
}

const nlohmann::json* find_value(const CommandScopes& scopes,
                                 std::vector<nlohmann::json> ScopeValues::*list,
                                 std::string_view name) {
    // Takes the first value whose "name" member is a string equal to `name`; values without one
    // are skipped.
    const nlohmann::json* found = nullptr;
    any_value(scopes, list, [&](const nlohmann::json& value) {
        const auto member = value.find("name");
        if (member == value.end() || !member->is_string() ||
            member->get_ref<const std::string&>() != name) {
            return false;
        }
        found = &value;
        return true;
    });
    return found;
}

bool url_matches(const nlohmann::json& value, std::string_view url) {
    const auto member = value.find("url");
    if (member == value.end() || !member->is_string()) return false;
    return url_matches_pattern(member->get_ref<const std::string&>(), url);
}

}  // namespace

CommandScopes scopes_for(const Grants& grants, std::string_view command_name,
                         std::span<const CommandGrant* const> matching) {
    CommandScopes scopes;
    for (const CommandGrant* grant : matching) {
        if (!grant->scope) continue;
        // Grants with no scope, or with a scope missing from the resolved map, add nothing.
        const auto scope = grants.resolved.command_scopes.find(*grant->scope);
        if (scope != grants.resolved.command_scopes.end()) scopes.command.push_back(&scope->second);
    }
    // The global scope is keyed by the plug-in's name; names that do not split as a plug-in
    // command get none.
    if (const auto name = split_plugin_command(command_name)) {
        if (const auto global = grants.resolved.global_scopes.find(name->plugin);
            global != grants.resolved.global_scopes.end()) {
            scopes.global = &global->second;
        }
    }
    return scopes;
}

result<ScopedCommand> resolve_scoped_command(const CommandScopes& scopes, std::string_view program,
                                             std::vector<std::string> args, bool sidecar) {
    const nlohmann::json* value = find_value(scopes, &ScopeValues::allowed, program);
    // A denied entry with the same name wins over an allowed one, even from another scope, and is
    // reported like a missing program.
    if (!value || find_value(scopes, &ScopeValues::denied, program)) {
        return std::unexpected("Scoped command " + std::string(program) + " not found");
    }
    // A missing "sidecar" counts as false, and the value must equal the caller's flag.
    if (value->value("sidecar", false) != sidecar) {
        return std::unexpected(
            std::string("The scoped command was called with the improper sidecar flag set"));
    }
    const auto rule = value->find("args");
    // Only "args": true admits the caller's arguments; any other value, an array included, refuses
    // a non-empty list.
    const bool any_args = rule != value->end() && rule->is_boolean() && rule->get<bool>();
    if (!any_args && !args.empty()) {
        return std::unexpected("Scoped command " + std::string(program) +
                               " takes no arguments of the caller's");
    }
    const auto cmd = value->find("cmd");
    if (cmd == value->end() || !cmd->is_string()) {
        return std::unexpected("Scoped command " + std::string(program) + " names no program");
    }
    // The program to run comes from "cmd", not from the name the caller used.
    return ScopedCommand{cmd->get<std::string>(), std::move(args)};
}

result<void> check_open_url(const CommandScopes& scopes, std::string_view url) {
    const auto matches = [&](const nlohmann::json& value) { return url_matches(value, url); };
    if (any_value(scopes, &ScopeValues::allowed, matches) &&
        !any_value(scopes, &ScopeValues::denied, matches)) {
        return {};
    }
    return std::unexpected("Not allowed to open url " + std::string(url));
}

bool is_open_target_allowed(std::string_view pattern, std::string_view target) {
    // The pattern is compiled anew on every call, with "^" put before it and "$" after it.
    const auto anchored = RegexPattern::compile("^" + std::string(pattern) + "$");
    return anchored && anchored->search(target);  // a pattern that does not compile allows nothing
}

}  // namespace caseloom::shell
