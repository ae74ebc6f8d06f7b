/*
 * Assembles the application context from the tables generated at build time, parsing or compiling
 * every text that still needs validating. Any failed conversion throws through require_valid
 * rather than returning an error. Grant rows are turned into per-command lists for the allowed and
 * denied sides separately.
 */
#include "src/context/app_context.hpp"

#include "platform/result.hpp"
#include "src/context/context_data.hpp"

#include <stdexcept>

namespace caseloom::context {
namespace {

// Turns an error result into a std::runtime_error carrying its text; this is the only way failures
// leave this file.
template <typename T>
T require_valid(result<T> value) {
    if (!value)
        throw std::runtime_error("value required to be valid was an error: " + value.error());
    return std::move(*value);
}

std::vector<shell::GlobPattern> compile_all(std::span<const std::string_view> patterns) {
    std::vector<shell::GlobPattern> compiled;
    for (const std::string_view pattern : patterns) {
        compiled.push_back(require_valid(shell::GlobPattern::compile(pattern)));
    }
    return compiled;
}

// Rows naming the same command are appended to one list in row order. std::less<> lets callers
// look a command up by string_view. An empty remote_url or a zero scope leaves that field of the
// grant unset.
std::map<std::string, std::vector<shell::CommandGrant>, std::less<>> grant_table(
    std::span<const generated::GrantRow> rows) {
    std::map<std::string, std::vector<shell::CommandGrant>, std::less<>> table;
    for (const auto& row : rows) {
        shell::CommandGrant grant;
        if (!row.remote_url.empty()) {
            grant.remote_url = require_valid(shell::GlobPattern::compile(row.remote_url));
        }
        grant.windows = compile_all(row.windows);
        grant.webviews = compile_all(row.webviews);
        if (row.scope != 0) grant.scope = row.scope;
        table[std::string(row.command)].push_back(std::move(grant));
    }
    return table;
}

}  // namespace

// The development-server address and the package version are parsed here, and either can throw.
shell::AppContext build_app_context() {
    shell::AppSettings settings;
    generated::set_identity(settings);
    settings.windows = generated::windows();

    settings.build.dev_server_address =
        require_valid(shell::parse_web_address(generated::dev_server_address));
    settings.build.page_folder = std::string(generated::page_folder);
    generated::set_packaging(settings.packaging);

    generated::set_security(settings.security);
    settings.plugins = generated::plugin_settings();

    auto page_assets = std::make_unique<const shell::PageAssets>(generated::page_asset_table());

    shell::PackageDetails package;
    generated::set_package(package);
    package.version = require_valid(shell::parse_semantic_version(generated::package_version));

    shell::Grants grants{
        .manifests = generated::manifests(),
        .resolved = {.allowed = grant_table(generated::allowed_grants()),
                     .denied = grant_table(generated::denied_grants()),
                     .command_scopes = generated::command_scopes(),
                     .global_scopes = generated::global_scopes()},
    };

    return shell::AppContext{
        .settings = std::move(settings),
        .package = std::move(package),
        .default_window_icon = {generated::window_icon_rgba()},
        .page_assets = std::move(page_assets),
        .grants = std::move(grants),
    };
}

// Returns build_app_context's result unchanged, including any exception it throws.
shell::AppContext context_thread_body() {
    return build_app_context();
}

}  // namespace caseloom::context
