/*
 * Hands targets to the desktop through GIO: plain paths become file URIs and launch with the
 * default handler. Revealing asks the file manager over the session bus first and falls back to
 * opening the parent folder.
 */
#include "shell/services/desktop.hpp"

#include "shell/services/glib_handle.hpp"

#include <gio/gio.h>

#include <filesystem>

namespace caseloom::shell::services {
namespace {

std::string file_uri(const std::string& path) {
    const GObjectPtr<GFile> file(g_file_new_for_path(path.c_str()));
    const GCharPtr uri(g_file_get_uri(file.get()));
    return uri.get();
}

// A scheme of two letters or more: "C:\…" and plain paths are paths.
bool has_scheme(const std::string& target) {
    const char* scheme = g_uri_peek_scheme(target.c_str());
    // Single-letter schemes are treated as paths, e.g. "C:\x" peeks as scheme "c" and goes through
    // file_uri.
    const bool found = scheme && std::string_view(scheme).size() > 1;
    return found;
}

result<void> launch_uri(const std::string& uri) {
    GErrorPtr error;
    if (g_app_info_launch_default_for_uri(uri.c_str(), nullptr, error.put())) return {};
    // GIO may fail without setting error, in which case the fixed message is used.
    return std::unexpected(std::string(error ? error->message : "the desktop refused it"));
}

result<void> show_items(const std::string& uri) {
    GErrorPtr error;
    const GObjectPtr<GDBusConnection> bus(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, error.put()));
    if (!bus) return std::unexpected(std::string(error ? error->message : "no session bus"));
    // The ^as format takes a null-terminated array of strings, hence the closing nullptr; the
    // empty string after it fills ShowItems' startup id.
    const char* uris[] = {uri.c_str(), nullptr};
    // Waits at most 5000 ms for the file manager's reply on the session bus.
    const GVariantPtr reply(g_dbus_connection_call_sync(
        bus.get(), "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
        "org.freedesktop.FileManager1", "ShowItems", g_variant_new("(^ass)", uris, ""), nullptr,
        G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, error.put()));
    if (!reply) return std::unexpected(std::string(error ? error->message : "no file manager"));
    return {};
}

}  // namespace

result<void> open_with_default_app(const std::string& target) {
    return launch_uri(has_scheme(target) ? target : file_uri(target));
}

result<void> reveal_in_file_manager(const std::string& path) {
    std::error_code error;
    // Made absolute and normalized so that the URI and the parent folder are well formed; the
    // error code is checked after the trailing-separator step.
    auto absolute = std::filesystem::absolute(path, error).lexically_normal();
    // A path ending in a separator keeps an empty file name after normalizing, e.g. /a/b/ stays
    // /a/b/, so it steps up to /a/b.
    if (!absolute.has_filename()) absolute = absolute.parent_path();  // "…/folder/"
    if (error || !std::filesystem::exists(absolute, error))
        return std::unexpected("Failed to reveal " + path + ": " +
                               (error ? error.message() : std::string("no such file or folder")));
    // Any ShowItems failure, including no file manager on the bus, falls back without a report to
    // opening the containing folder; only the fallback's error reaches the caller.
    if (show_items(file_uri(absolute.string()))) return {};
    auto opened = launch_uri(file_uri(absolute.parent_path().string()));
    if (!opened) return std::unexpected("Failed to reveal " + path + ": " + opened.error());
    return {};
}

}  // namespace caseloom::shell::services
