#pragma once
// The data that the build generates from the configuration files: the generated
// context_data.cpp defines these from config/app.json, config/grants.json and
// config/manifests.json, and the page table from the page folder. build_app_context assembles
// them; nothing here is read from a file at run time.
#include "shell/core/app_context.hpp"

#include <cstdint>
#include <map>
#include <span>
#include <string_view>
#include <vector>

namespace caseloom::context::generated {

// Identity texts.
void set_identity(shell::AppSettings& settings);
// The window list.
std::vector<shell::WindowSettings> windows();
// Build settings: the address still to be parsed, the page folder.
extern const std::string_view dev_server_address;
extern const std::string_view page_folder;
void set_security(shell::SecuritySettings& security);
void set_packaging(shell::PackagingSettings& packaging);
shell::PluginSettings plugin_settings();
// Package details but the version, which is still to be parsed.
void set_package(shell::PackageDetails& package);
extern const std::string_view package_version;

// The program icon's 32-pixel image as RGBA.
std::span<const std::uint8_t, 4096> window_icon_rgba();

// The page folder's files.
const shell::AssetTable& page_asset_table();

std::span<const shell::PermissionManifest> manifests();

// One resolved grant of one command; its window patterns are still to be compiled.
struct GrantRow {
    std::string_view command;     // "plugin:<name>|<command>"
    std::string_view remote_url;  // empty: pages served from the embedded assets
    std::span<const std::string_view> windows;
    std::span<const std::string_view> webviews;
    std::uint64_t scope;  // 0: none
};
std::span<const GrantRow> allowed_grants();
std::span<const GrantRow> denied_grants();
std::map<std::uint64_t, shell::ScopeValues> command_scopes();
std::map<std::string, shell::ScopeValues, std::less<>> global_scopes();

}  // namespace caseloom::context::generated
