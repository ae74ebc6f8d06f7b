/*
 * Converts between UTF-8 path text and std::filesystem's wide paths on Windows. It tests existence
 * by opening the entry, links followed, with attribute access only.
 */
#include "platform/paths.hpp"

#include "platform/handle_win32.hpp"
#include "platform/wide_win32.hpp"

#include <windows.h>

namespace caseloom::platform {

std::filesystem::path to_native_path(std::string_view text) {
    return std::filesystem::path(to_wide(text));
}

std::string from_native_path(const std::filesystem::path& path) {
    return from_wide(path.native());
}

bool path_exists(const std::string& path) {
    if (names_no_file(path)) return false;
    // Opening the entry itself, not a link's own data: links are followed.
    const auto entry = owned<KernelHandle>(
        ::CreateFileW(long_form(to_wide(path)).c_str(), FILE_READ_ATTRIBUTES,
                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    // Backup semantics let a folder be opened too. Any failure to open, a denied one included,
    // counts as not existing, and the handle closes when entry goes.
    return static_cast<bool>(entry);
}

}  // namespace caseloom::platform
