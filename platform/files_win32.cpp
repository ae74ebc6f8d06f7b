#include "platform/files.hpp"

#include "platform/error_text.hpp"
#include "platform/file_time_win32.hpp"
#include "platform/handle_win32.hpp"
#include "platform/paths.hpp"
#include "platform/wide_win32.hpp"

#include <windows.h>

#include <filesystem>

#include <algorithm>
#include <optional>

namespace caseloom::platform {
namespace {

namespace fs = std::filesystem;

std::unexpected<std::string> failure(DWORD code) {
    return std::unexpected(os_error_text(static_cast<int>(code)));
}

std::unexpected<std::string> os_failure() {
    return failure(::GetLastError());
}

// The system's form of a path text.
fs::path wide_path(const std::string& path) {
    return fs::path(to_wide(path));
}

// A path the system would read only up to a U+0000.
bool names_no_file(const fs::path& path) {
    return path.native().find(L'\0') != std::wstring::npos;
}

// Symbolic links and junctions: entries that name another place, which are never folders here.
bool is_link(DWORD attributes, DWORD reparse_tag) {
    return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
           (reparse_tag == IO_REPARSE_TAG_SYMLINK || reparse_tag == IO_REPARSE_TAG_MOUNT_POINT);
}

bool is_folder(const WIN32_FIND_DATAW& data) {
    return (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
           !is_link(data.dwFileAttributes, data.dwReserved0);
}

bool is_dot_entry(const wchar_t* name) {
    return name[0] == L'.' && (name[1] == L'\0' || (name[1] == L'.' && name[2] == L'\0'));
}

// The entry's own find data (a link's, not its target's); nothing when it cannot be read. A
// search does not find a drive's root, whose attributes alone then answer: a root is no link.
std::optional<WIN32_FIND_DATAW> own_data(const fs::path& path) {
    WIN32_FIND_DATAW data{};
    const auto search =
        owned<SearchHandle>(::FindFirstFileExW(long_form(path.native()).c_str(), FindExInfoBasic,
                                               &data, FindExSearchNameMatch, nullptr, 0));
    if (search) return data;
    const DWORD search_error = ::GetLastError();
    data.dwFileAttributes = ::GetFileAttributesW(long_form(path.native()).c_str());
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
        ::FindFirstFileExW(long_form((folder / L"*").native()).c_str(), FindExInfoBasic, &data,
                           FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH));
    if (!search) return false;
    do {
        if (!is_dot_entry(data.cFileName) && !visit(data)) return true;
    } while (::FindNextFileW(search.get(), &data));
    return ::GetLastError() == ERROR_NO_MORE_FILES;
}

WalkEntry walk_entry(const fs::path& folder, const WIN32_FIND_DATAW& data) {
    return {from_wide(data.cFileName), from_wide((folder / data.cFileName).native()),
            is_folder(data)};
}

// Removes what is inside `folder`, then the folder; links are removed, never entered.
bool remove_tree(const fs::path& folder) {
    bool removed = true;
    const bool listed = each_entry(folder, [&](const WIN32_FIND_DATAW& data) {
        const fs::path path = folder / data.cFileName;
        if (is_folder(data))
            removed = remove_tree(path);
        else if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
            removed =
                ::RemoveDirectoryW(long_form(path.native()).c_str()) != 0;  // a link to a folder
        else
            removed = ::DeleteFileW(long_form(path.native()).c_str()) != 0;
        return removed;
    });
    return listed && removed && ::RemoveDirectoryW(long_form(folder.native()).c_str()) != 0;
}

FileIdentity identity_from(const BY_HANDLE_FILE_INFORMATION& info) {
    return {info.dwVolumeSerialNumber,
            (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

// An entry opened with its metadata; `follow` false opens a link itself.
struct OpenEntry {
    KernelHandle handle;
    BY_HANDLE_FILE_INFORMATION info;
};

result<OpenEntry> open_entry(const fs::path& path, DWORD access, bool follow) {
    if (names_no_file(path)) return failure(ERROR_INVALID_PARAMETER);
    // Shared with writers and deleters: the file may still be being written.
    OpenEntry entry{
        owned<KernelHandle>(::CreateFileW(
            long_form(path.native()).c_str(), access,
            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
            FILE_FLAG_BACKUP_SEMANTICS | (follow ? 0 : FILE_FLAG_OPEN_REPARSE_POINT), nullptr)),
        {}};
    if (!entry.handle) return os_failure();
    if (!::GetFileInformationByHandle(entry.handle.get(), &entry.info)) return os_failure();
    return entry;
}

bool is_directory(const BY_HANDLE_FILE_INFORMATION& info) {
    return (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// A regular file opened for reading; folders and devices are refused.
result<OpenEntry> open_regular(const fs::path& path) {
    auto entry = open_entry(path, GENERIC_READ, true);
    if (!entry) return entry;
    if (is_directory(entry->info)) return failure(ERROR_ACCESS_DENIED);
    if (::GetFileType(entry->handle.get()) != FILE_TYPE_DISK)
        return failure(ERROR_INVALID_PARAMETER);
    return entry;
}

// `path` without separators at its end, a root excepted: so that the entry itself is looked
// at, not what a link there leads to.
fs::path without_trailing_separators(const fs::path& path) {
    std::wstring text = path.native();
    while (text.size() > 1 && (text.back() == L'\\' || text.back() == L'/') &&
           text[text.size() - 2] != L':')
        text.pop_back();
    return fs::path(text);
}

}  // namespace

result<void> copy_file(const std::string& from_text, const std::string& to_text) {
    const fs::path from = wide_path(from_text);
    const fs::path to = wide_path(to_text);
    if (names_no_file(to)) return failure(ERROR_INVALID_PARAMETER);
    const auto source = open_regular(from);
    if (!source) return std::unexpected(source.error());

    // What the name holds decides how it is written: a link is replaced as itself, and the
    // source itself under this name is never written over.
    if (const auto own = own_data(to)) {
        if (is_link(own->dwFileAttributes, own->dwReserved0)) {
            const bool folder_link = (own->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
            if (!(folder_link ? ::RemoveDirectoryW(long_form(to.native()).c_str())
                              : ::DeleteFileW(long_form(to.native()).c_str())))
                return os_failure();
        } else if (const auto there = open_entry(to, FILE_READ_ATTRIBUTES, false)) {
            if (identity_from(there->info) == identity_from(source->info))
                return failure(ERROR_INVALID_PARAMETER);
        }
    }
    // The system's copy call, which replaces a file of that name in place and refuses a
    // read-only one.
    if (!::CopyFileW(long_form(from.native()).c_str(), long_form(to.native()).c_str(), FALSE))
        return os_failure();
    return {};
}

result<void> remove_file(const std::string& path_text) {
    const fs::path path = wide_path(path_text);
    if (names_no_file(path)) return failure(ERROR_INVALID_PARAMETER);
    // A link to a folder is removed as a folder entry, itself only.
    const auto own = own_data(path);
    const bool folder_link = own && (own->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
                             is_link(own->dwFileAttributes, own->dwReserved0);
    if (!(folder_link ? ::RemoveDirectoryW(long_form(path.native()).c_str())
                      : ::DeleteFileW(long_form(path.native()).c_str())))
        return os_failure();
    return {};
}

result<void> remove_dir_all(const std::string& path_text) {
    const fs::path path = without_trailing_separators(wide_path(path_text));
    if (names_no_file(path)) return failure(ERROR_INVALID_PARAMETER);
    const auto own = own_data(path);
    if (!own) return os_failure();
    if (!is_folder(*own)) return failure(ERROR_DIRECTORY);
    if (!remove_tree(path)) return os_failure();
    return {};
}

result<void> expect_no_link(const std::string& path_text) {
    const fs::path path = wide_path(path_text);
    if (names_no_file(path)) return failure(ERROR_INVALID_PARAMETER);
    const auto own = own_data(without_trailing_separators(path));
    if (own && is_link(own->dwFileAttributes, own->dwReserved0))
        return failure(ERROR_CANT_RESOLVE_FILENAME);
    return {};
}

result<FileIdentity> identity_of(const std::string& path) {
    auto entry = open_entry(wide_path(path), FILE_READ_ATTRIBUTES, true);
    if (!entry) return std::unexpected(std::move(entry.error()));
    return identity_from(entry->info);
}

namespace {

result<void> create_wide_dir_all(const fs::path& path) {
    if (path.empty()) return {};
    if (names_no_file(path)) return failure(ERROR_INVALID_PARAMETER);
    if (::CreateDirectoryW(long_form(path.native()).c_str(), nullptr)) return {};
    DWORD error = ::GetLastError();
    if (error == ERROR_PATH_NOT_FOUND && path.has_relative_path() && path.parent_path() != path) {
        if (auto parent = create_wide_dir_all(path.parent_path()); !parent) return parent;
        if (::CreateDirectoryW(long_form(path.native()).c_str(), nullptr)) return {};
        error = ::GetLastError();
    }
    // An existing folder is accepted; anything else in the way is the system's error.
    const DWORD attributes = ::GetFileAttributesW(long_form(path.native()).c_str());
    if (error == ERROR_ALREADY_EXISTS && attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return {};
    return failure(error);
}

}  // namespace

result<void> create_dir_all(const std::string& path) {
    return create_wide_dir_all(wide_path(path));
}

result<std::string> read_file(const std::string& path) {
    const auto in = open_regular(wide_path(path));
    if (!in) return std::unexpected(in.error());
    std::string content;
    char buffer[1 << 16];
    for (;;) {
        DWORD n = 0;
        if (!::ReadFile(in->handle.get(), buffer, sizeof buffer, &n, nullptr)) return os_failure();
        if (n == 0) return content;
        content.append(buffer, n);
    }
}

std::expected<void, WriteFailure> write_file(const std::string& path, std::string_view bytes) {
    const fs::path wide = wide_path(path);
    if (names_no_file(wide))
        return std::unexpected(WriteFailure{false, os_error_text(ERROR_INVALID_PARAMETER)});
    const auto out = owned<KernelHandle>(
        ::CreateFileW(long_form(wide.native()).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                      CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!out) return std::unexpected(WriteFailure{false, last_os_error_text()});
    while (!bytes.empty()) {
        DWORD n = 0;
        const auto chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
        if (!::WriteFile(out.get(), bytes.data(), chunk, &n, nullptr))
            return std::unexpected(WriteFailure{true, last_os_error_text()});
        bytes.remove_prefix(n);
    }
    return {};
}

result<std::chrono::sys_seconds> last_write_time(const std::string& path) {
    const auto file = open_entry(wide_path(path), FILE_READ_ATTRIBUTES, true);
    if (!file) return std::unexpected(file.error());
    return std::chrono::floor<std::chrono::seconds>(from_file_time(file->info.ftLastWriteTime));
}

result<std::vector<WalkEntry>> list_dir(const std::string& path_text) {
    const fs::path path = wide_path(path_text);
    if (names_no_file(path)) return failure(ERROR_INVALID_PARAMETER);
    std::vector<WalkEntry> entries;
    const bool listed = each_entry(path, [&](const WIN32_FIND_DATAW& data) {
        entries.push_back(walk_entry(path, data));
        return true;
    });
    if (!listed) return os_failure();
    return entries;
}

void walk_depth1(const std::string& root_text, const std::function<bool(const WalkEntry&)>& visit) {
    const fs::path root = wide_path(root_text);
    if (names_no_file(root)) return;
    const auto own = own_data(root);
    if (!own) return;
    std::string root_name = last_component(root_text);
    if (root_name.empty()) root_name = root_text;
    if (!visit({std::move(root_name), root_text, is_folder(*own)})) return;
    // A root that is a link to a folder is still listed; an unreadable rest is skipped.
    each_entry(root, [&](const WIN32_FIND_DATAW& data) { return visit(walk_entry(root, data)); });
}

}  // namespace caseloom::platform
