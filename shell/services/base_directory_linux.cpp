// The base folders of the path service on Linux: the XDG folders as GLib knows them.
#include "platform/result.hpp"
#include "shell/services/path_service.hpp"

#include <glib.h>

#include <filesystem>
#include <system_error>

namespace caseloom::shell::services {
namespace {

namespace fs = std::filesystem;

std::string home_dir() {
    // GLib owns the returned string; it is copied into the result.
    return g_get_home_dir();
}

result<std::string> special_dir(GUserDirectory which, std::string_view name) {
    // GLib gives null when the user's folder list names no such folder; name only builds the
    // error, e.g. code 6 with none set gives "the Document folder is not set".
    if (const char* dir = g_get_user_special_dir(which)) return std::string(dir);
    return std::unexpected("the " + std::string(name) + " folder is not set");
}

result<std::string> executable_dir() {
    std::error_code error;
    // /proc/self/exe is the kernel's link to the running program's file, so its parent is the
    // program's folder.
    const auto exe = fs::read_symlink("/proc/self/exe", error);
    if (error) return std::unexpected("the program's folder is unknown: " + error.message());
    return exe.parent_path().string();
}

result<std::string> runtime_dir() {
    // An empty value counts as unset, the same as a missing one.
    if (const char* dir = g_getenv("XDG_RUNTIME_DIR"); dir && *dir) return std::string(dir);
    return std::unexpected("the runtime folder is not set (XDG_RUNTIME_DIR)");
}

std::string bin_dir() {
    // Example: with XDG_BIN_HOME unset or empty, the home folder joined with .local/bin.
    if (const char* dir = g_getenv("XDG_BIN_HOME"); dir && *dir) return dir;
    return joined_path(home_dir(), ".local/bin");
}

}  // namespace

// Maps a folder code to a path: codes 1 to 23 each pick a GLib folder, some with the app's
// identifier and a subfolder appended, and any other code is an error naming it. Codes 4 and 5,
// and 14 and 15, share a folder here.
result<std::string> base_directory(std::int64_t code, const AppIdentity& app) {
    // Appends the app's identifier to a base folder, e.g. the config folder for code 13.
    const auto in_app_dir = [&](const char* base) { return joined_path(base, app.identifier); };
    switch (code) {
        case 1:
            return special_dir(G_USER_DIRECTORY_MUSIC, "Audio");
        case 2:
            return std::string(g_get_user_cache_dir());
        case 3:
            return std::string(g_get_user_config_dir());
        case 4:
        case 5:
            return std::string(g_get_user_data_dir());
        case 6:
            return special_dir(G_USER_DIRECTORY_DOCUMENTS, "Document");
        case 7:
            return special_dir(G_USER_DIRECTORY_DOWNLOAD, "Download");
        case 8:
            return special_dir(G_USER_DIRECTORY_PICTURES, "Picture");
        case 9:
            return special_dir(G_USER_DIRECTORY_PUBLIC_SHARE, "Public");
        case 10:
            return special_dir(G_USER_DIRECTORY_VIDEOS, "Video");
        case 11:
            return executable_dir();
        case 12:
            return std::string(g_get_tmp_dir());
        case 13:
            return in_app_dir(g_get_user_config_dir());
        case 14:
        case 15:
            return in_app_dir(g_get_user_data_dir());
        case 16:
            return in_app_dir(g_get_user_cache_dir());
        case 17:
            // Code 17 is the logs folder inside the app's own data folder.
            return joined_path(in_app_dir(g_get_user_data_dir()), "logs");
        case 18: {
            // The XDG desktop folder; where the user's folder list names none, ~/Desktop.
            auto desktop = special_dir(G_USER_DIRECTORY_DESKTOP, "Desktop");
            return desktop ? *desktop : joined_path(home_dir(), "Desktop");
        }
        case 19:
            return bin_dir();
        case 20:
            // The user's fonts folder is taken as fonts under the user data folder, with no check
            // that it exists.
            return joined_path(g_get_user_data_dir(), "fonts");
        case 21:
            return home_dir();
        case 22:
            return runtime_dir();
        case 23:
            return special_dir(G_USER_DIRECTORY_TEMPLATES, "Template");
        default:
            return std::unexpected("unknown folder code " + std::to_string(code));
    }
}

}  // namespace caseloom::shell::services
