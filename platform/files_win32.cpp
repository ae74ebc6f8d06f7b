#include "platform/files.hpp"
#include "platform/result.hpp"

#include "platform/error_text.hpp"
#include "platform/file_time_win32.hpp"
#include "platform/handle_win32.hpp"
#include "platform/paths.hpp"
#include "platform/wide_win32.hpp"

#include <windows.h>

#include <optional>

namespace caseloom::platform {
namespace {

namespace fs = std::filesystem;

std::unexpected<std::string> os_failure() {
    return std::unexpected(last_os_error_text());
}

// Symbolic links and junctions: entries that name another place, which are never folders here.
bool is_link(const WIN32_FIND_DATAW& data) {
    return (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
           (data.dwReserved0 == IO_REPARSE_TAG_SYMLINK ||
            data.dwReserved0 == IO_REPARSE_TAG_MOUNT_POINT);
}

bool is_folder(const WIN32_FIND_DATAW& data) {
    return (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 && !is_link(data);
}

bool is_dot_entry(const wchar_t* name) {
    return name[0] == L'.' && (name[1] == L'\0' || (name[1] == L'.' && name[2] == L'\0'));
}

// The entry's own find data (a link's, not its target's); nothing when it cannot be read. A
// search does not find a drive's root, whose attributes alone then answer: a root is no link.
std::optional<WIN32_FIND_DATAW> own_data(const fs::path& path) {
    WIN32_FIND_DATAW data{};
    const auto search = owned<SearchHandle>(::FindFirstFileExW(path.c_str(), FindExInfoBasic, &data,
                                                               FindExSearchNameMatch, nullptr, 0));
    if (search) return data;
    const DWORD search_error = ::GetLastError();
    data.dwFileAttributes = ::GetFileAttributesW(path.c_str());
    if (data.dwFileAttributes == INVALID_FILE_ATTRIBUTES ||
        (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        ::SetLastError(search_error);
        return std::nullopt;
    }
    return data;
}

// Calls `visit` with each entry of the folder except "." and ".."; false when the folder
// cannot be opened or read (the system's error is then the thread's last error).
bool each_entry(const fs::path& folder, const std::function<bool(const WIN32_FIND_DATAW&)>& visit) {
    WIN32_FIND_DATAW data{};
    const auto search = owned<SearchHandle>(
        ::FindFirstFileExW((folder / L"*").c_str(), FindExInfoBasic, &data, FindExSearchNameMatch,
                           nullptr, FIND_FIRST_EX_LARGE_FETCH));
    if (!search) return false;
    do {
        if (!is_dot_entry(data.cFileName) && !visit(data)) return true;
    } while (::FindNextFileW(search.get(), &data));
    return ::GetLastError() == ERROR_NO_MORE_FILES;
}

WalkEntry walk_entry(const fs::path& folder, const WIN32_FIND_DATAW& data) {
    return {from_wide(data.cFileName), folder / data.cFileName, is_folder(data)};
}

// Removes what is inside `folder`, then the folder; links are removed, never followed.
bool remove_tree(const fs::path& folder) {
    bool removed = true;
    const bool listed = each_entry(folder, [&](const WIN32_FIND_DATAW& data) {
        const fs::path path = folder / data.cFileName;
        if (is_folder(data))
            removed = remove_tree(path);
        else if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
            removed = ::RemoveDirectoryW(path.c_str()) != 0;  // a link to a folder
        else
            removed = ::DeleteFileW(path.c_str()) != 0;
        return removed;
    });
    return listed && removed && ::RemoveDirectoryW(folder.c_str()) != 0;
}

}  // namespace

result<void> create_dir_all(const fs::path& path) {
    if (path.empty()) return {};
    if (::CreateDirectoryW(path.c_str(), nullptr)) return {};
    DWORD error = ::GetLastError();
    if (error == ERROR_PATH_NOT_FOUND && path.has_relative_path() && path.parent_path() != path) {
        if (auto parent = create_dir_all(path.parent_path()); !parent) return parent;
        if (::CreateDirectoryW(path.c_str(), nullptr)) return {};
        error = ::GetLastError();
    }
    // An existing folder is accepted; anything else in the way is the system's error.
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (error == ERROR_ALREADY_EXISTS && attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return {};
    return std::unexpected(os_error_text(static_cast<int>(error)));
}

result<void> copy_file(const fs::path& from, const fs::path& to) {
    if (!::CopyFileW(from.c_str(), to.c_str(), FALSE)) return os_failure();
    return {};
}

result<void> remove_dir_all(const fs::path& path) {
    const auto own = own_data(path);
    if (!own) return os_failure();
    if (!is_folder(*own)) return std::unexpected(os_error_text(ERROR_DIRECTORY));
    if (!remove_tree(path)) return os_failure();
    return {};
}

result<void> remove_file(const fs::path& path) {
    if (!::DeleteFileW(path.c_str())) return os_failure();
    return {};
}

result<std::string> read_file(const fs::path& path) {
    // Shared with writers and deleters: the file may still be being written.
    const auto in = owned<KernelHandle>(::CreateFileW(
        path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!in) return os_failure();
    std::string content;
    char buffer[1 << 16];
    for (;;) {
        DWORD n = 0;
        if (!::ReadFile(in.get(), buffer, sizeof buffer, &n, nullptr)) return os_failure();
        if (n == 0) return content;
        content.append(buffer, n);
    }
}

result<std::chrono::system_clock::time_point> last_write_time(const fs::path& path) {
    const auto file = owned<KernelHandle>(::CreateFileW(
        path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!file) return os_failure();
    FILETIME written{};
    if (!::GetFileTime(file.get(), nullptr, nullptr, &written)) return os_failure();
    return from_file_time(written);
}

result<std::vector<WalkEntry>> list_dir(const fs::path& path) {
    std::vector<WalkEntry> entries;
    const bool listed = each_entry(path, [&](const WIN32_FIND_DATAW& data) {
        entries.push_back(walk_entry(path, data));
        return true;
    });
    if (!listed) return os_failure();
    return entries;
}

void walk_depth1(const fs::path& root, const std::function<bool(const WalkEntry&)>& visit) {
    const auto own = own_data(root);
    if (!own) return;
    std::string root_name = last_component(path_text(root));
    if (root_name.empty()) root_name = path_text(root);
    if (!visit({std::move(root_name), root, is_folder(*own)})) return;
    // A root that is a link to a folder is still listed; an unreadable rest is skipped.
    each_entry(root, [&](const WIN32_FIND_DATAW& data) { return visit(walk_entry(root, data)); });
}

}  // namespace caseloom::platform
