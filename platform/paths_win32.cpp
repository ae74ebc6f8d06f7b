#include "platform/paths.hpp"

#include "platform/handle_win32.hpp"
#include "platform/wide_win32.hpp"

#include <windows.h>

namespace caseloom::platform {

std::string path_text(const std::filesystem::path& path) {
    return from_wide(path.native());
}

bool path_exists(const std::filesystem::path& path) {
    if (path.native().find(L'\0') != std::wstring::npos) return false;
    // Opening the entry itself, not a link's own data: links are followed.
    const auto entry = owned<KernelHandle>(::CreateFileW(
        path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    return static_cast<bool>(entry);
}

}  // namespace caseloom::platform
