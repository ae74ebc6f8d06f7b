#pragma once
// Everything the shell is given at start-up: built once on the context thread, owned by the
// shell afterwards and only read.
#include "shell/core/assets.hpp"
#include "shell/core/grants.hpp"
#include "shell/core/semantic_version.hpp"
#include "shell/core/web_address.hpp"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace caseloom::shell {

enum class Theme { system, light, dark };

// One window. Sizes are logical pixels of the content area. The defaults are the shell's.
struct WindowSettings {
    std::string label = "main";
    bool create = true;                  // created when the event loop starts
    std::string content = "index.html";  // the embedded page it shows
    std::string title;
    std::uint32_t width = 800;
    std::uint32_t height = 600;
    std::optional<std::uint32_t> min_width;
    std::optional<std::uint32_t> min_height;
    std::optional<std::uint32_t> max_width;
    std::optional<std::uint32_t> max_height;
    bool centered = false;
    std::optional<std::int32_t> x;
    std::optional<std::int32_t> y;
    bool resizable = true;
    bool maximizable = true;
    bool minimizable = true;
    bool closable = true;
    bool decorations = true;
    bool shadow = true;
    bool visible = true;
    bool focus = true;
    bool maximized = false;
    bool fullscreen = false;
    bool transparent = false;
    std::optional<std::string> background_color;
    bool always_on_top = false;
    bool always_on_bottom = false;
    bool visible_on_all_workspaces = false;
    bool skip_taskbar = false;
    bool content_protected = false;
    Theme theme = Theme::system;
    bool drag_drop = true;  // files dragged onto the window are handled by the shell
    std::optional<std::string> user_agent;
    std::optional<std::string> proxy;
    std::optional<std::string> browser_arguments;
    bool private_mode = false;  // nothing of the web view stored on disk
    bool zoom_keys = false;
    bool browser_extensions = false;
    bool scripts_disabled = false;
    bool encrypted_scheme = false;  // the page is served on the shell's unencrypted scheme
};

// Each plug-in's settings by plug-in name, handed to it when it is set up.
using PluginSettings = std::map<std::string, nlohmann::json>;

struct SecuritySettings {
    std::optional<std::string> content_security_policy;
    std::optional<std::string> dev_content_security_policy;
    bool freeze_prototype = false;
    // Extra response headers for the page's assets, by name.
    std::map<std::string, std::string> asset_headers;
    bool local_file_protocol = false;
};

// Used when the program is built, never at run time.
struct BuildSettings {
    WebAddress dev_server_address;
    std::string page_folder;  // relative to the configuration folder
};

struct PackagingSettings {
    std::vector<std::string> bundle_icons;
};

struct AppSettings {
    std::string product_name;
    std::string version;
    std::string identifier;  // also names the web view's profile folder
    std::vector<WindowSettings> windows;
    SecuritySettings security;
    BuildSettings build;
    PackagingSettings packaging;
    PluginSettings plugins;
    bool tray_icon = false;
};

struct PackageDetails {
    std::string name;
    SemanticVersion version;
    std::string authors;
    std::string description;
    std::string package_name;
};

// 32 x 32 pixels, rows top to bottom, RGBA, no gaps; the bytes stay in read-only data.
struct DefaultWindowIcon {
    static constexpr std::uint32_t width = 32;
    static constexpr std::uint32_t height = 32;
    std::span<const std::uint8_t, width * height * 4> rgba;
};

struct AppContext {
    AppSettings settings;
    PackageDetails package;
    DefaultWindowIcon default_window_icon;
    std::unique_ptr<const PageAssets> page_assets;
    Grants grants;
};

}  // namespace caseloom::shell
