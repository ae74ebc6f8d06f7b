#include "platform/files.hpp"
#include "platform/result.hpp"

#include "platform/descriptor_posix.hpp"
#include "platform/error_text.hpp"
#include "platform/handle.hpp"
#include "platform/paths.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string_view>

namespace caseloom::platform {
namespace {

using DirHandle = Handle<DIR*, ::closedir>;

std::unexpected<std::string> failure(int code) {
    return std::unexpected(os_error_text(code));
}

std::unexpected<std::string> os_failure() {
    return failure(errno);
}

FileIdentity identity_from(const struct stat& info) {
    return {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}

// A regular file opened for reading. Opening does not wait on a FIFO or a device, and anything
// but a regular file is refused with the errors the kernel's own copy call gives for it.
struct OpenFile {
    Descriptor descriptor;
    struct stat info;
};

result<OpenFile> open_regular(const std::string& path) {
    if (names_no_file(path)) return failure(EINVAL);
    // Looked at first: opening a socket fails with an error of its own.
    struct stat kind {};
    if (::stat(path.c_str(), &kind) == 0 && !S_ISREG(kind.st_mode) && !S_ISDIR(kind.st_mode))
        return failure(EINVAL);
    OpenFile file{Descriptor(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)), {}};
    if (!file.descriptor) return os_failure();
    if (::fstat(file.descriptor.get(), &file.info) != 0) return os_failure();
    if (S_ISDIR(file.info.st_mode)) return failure(EISDIR);
    if (!S_ISREG(file.info.st_mode)) return failure(EINVAL);
    return file;
}

result<void> write_all(int out, const char* data, std::size_t size) {
    for (std::size_t written = 0; written < size;) {
        const ssize_t w = ::write(out, data + written, size - written);
        if (w < 0) {
            if (errno == EINTR) continue;
            return os_failure();
        }
        written += static_cast<std::size_t>(w);
    }
    return {};
}

// Copies from `in` to `out` up to the end of `in`, however its size changes meanwhile: in-kernel
// while the kernel copies, then plain reads to the end. The reads also copy the files whose size
// the system gives as 0 (those under /proc), for which the kernel's copy reports nothing.
result<void> copy_bytes(int in, int out) {
    for (;;) {
        const ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, std::size_t{1} << 30, 0);
        if (n > 0) continue;
        if (n == 0) break;
        if (errno == EINTR) continue;
        if (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP) break;
        return os_failure();
    }
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n == 0) return {};
        if (n < 0) {
            if (errno == EINTR) continue;
            return os_failure();
        }
        if (auto written = write_all(out, buffer, static_cast<std::size_t>(n)); !written)
            return written;
    }
}

bool entry_is_dir(int folder, const dirent& entry) {
    if (entry.d_type != DT_UNKNOWN) return entry.d_type == DT_DIR;
    struct stat info {};
    return ::fstatat(folder, entry.d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
           S_ISDIR(info.st_mode);
}

bool is_dot_entry(const char* name) {
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

// Opens the real folder `name` inside `folder` for listing, without following a link.
Descriptor open_child_folder(int folder, const char* name) {
    return Descriptor(
        ::openat(folder, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
}

// Removes every entry of the open folder `folder` that is not a real folder, and gives the
// names of those that are.
result<std::vector<std::string>> remove_files_in(int folder) {
    // A stream of its own: closing it leaves `folder` open.
    Descriptor own(::fcntl(folder, F_DUPFD_CLOEXEC, 0));
    if (!own) return os_failure();
    const DirHandle dir(::fdopendir(own.get()));
    if (!dir) return os_failure();
    own.release();
    std::vector<std::string> folders;
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(dir.get());
        if (entry == nullptr) {
            if (errno != 0) return os_failure();
            return folders;
        }
        if (is_dot_entry(entry->d_name)) continue;
        if (entry_is_dir(folder, *entry))
            folders.emplace_back(entry->d_name);
        else if (::unlinkat(folder, entry->d_name, 0) != 0)
            return os_failure();
    }
}

// `path` without separators at its end, the root excepted: so that the entry itself is
// looked at, not what a link there leads to.
std::string without_trailing_separators(const std::string& path) {
    const std::size_t end = path.find_last_not_of('/');
    return end == std::string::npos ? path.substr(0, 1) : path.substr(0, end + 1);
}

}  // namespace

result<void> copy_file(const std::string& from, const std::string& to) {
    if (names_no_file(to)) return failure(EINVAL);
    auto source = open_regular(from);
    if (!source) return std::unexpected(std::move(source.error()));

    // What the name holds decides how it is written: a link is replaced as itself, a special
    // file is refused before an open could wait on it.
    struct stat there {};
    int flags = O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    if (::lstat(to.c_str(), &there) == 0) {
        if (S_ISLNK(there.st_mode)) {
            if (::unlink(to.c_str()) != 0) return os_failure();
            flags |= O_EXCL;
        } else if (S_ISDIR(there.st_mode)) {
            return failure(EISDIR);
        } else if (!S_ISREG(there.st_mode)) {
            return failure(EINVAL);
        }
    } else if (errno != ENOENT) {
        return os_failure();
    }
    const Descriptor out(::open(to.c_str(), flags, source->info.st_mode & 07777));
    if (!out) return os_failure();
    // Checked on the open file, before anything is written: the source itself under this name
    // (writing would destroy what is being copied), or something else that took the name.
    struct stat target {};
    if (::fstat(out.get(), &target) != 0) return os_failure();
    if (identity_from(target) == identity_from(source->info) || !S_ISREG(target.st_mode))
        return failure(EINVAL);
    if (::ftruncate(out.get(), 0) != 0) return os_failure();
    if (auto copied = copy_bytes(source->descriptor.get(), out.get()); !copied) return copied;
    // Like the system's copy call: the copy gets the source's permissions.
    if (::fchmod(out.get(), source->info.st_mode & 07777) != 0) return os_failure();
    return {};
}

result<void> remove_file(const std::string& path) {
    if (names_no_file(path)) return failure(EINVAL);
    if (::unlink(path.c_str()) != 0) return os_failure();
    return {};
}

// One folder is open at a time: a sub-folder is entered by its name without following a link,
// and left again through its "..", which must be the very folder it was entered from.
result<void> remove_dir_all(const std::string& path) {
    if (names_no_file(path)) return failure(EINVAL);
    const std::string top = without_trailing_separators(path);
    Descriptor current(
        ::open(top.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
    if (!current) return failure(errno == ELOOP ? ENOTDIR : errno);

    // The folders entered, each with its identity and its sub-folders still to be removed.
    struct Level {
        FileIdentity identity;
        std::string name;  // in the folder above
        std::vector<std::string> folders;
    };
    std::vector<Level> levels;
    const auto enter = [&](std::string name) -> result<void> {
        struct stat info {};
        if (::fstat(current.get(), &info) != 0) return os_failure();
        auto folders = remove_files_in(current.get());
        if (!folders) return std::unexpected(std::move(folders.error()));
        levels.push_back({identity_from(info), std::move(name), std::move(*folders)});
        return {};
    };
    if (auto entered = enter({}); !entered) return entered;
    for (;;) {
        Level& level = levels.back();
        if (!level.folders.empty()) {
            std::string name = std::move(level.folders.back());
            level.folders.pop_back();
            Descriptor child = open_child_folder(current.get(), name.c_str());
            if (!child) return os_failure();
            current = std::move(child);
            if (auto entered = enter(std::move(name)); !entered) return entered;
            continue;
        }
        if (levels.size() == 1) break;
        Descriptor parent(::openat(current.get(), "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!parent) return os_failure();
        struct stat info {};
        if (::fstat(parent.get(), &info) != 0) return os_failure();
        // Moved away meanwhile: what is above it now is not to be removed.
        if (identity_from(info) != levels[levels.size() - 2].identity) return failure(ENOENT);
        if (::unlinkat(parent.get(), level.name.c_str(), AT_REMOVEDIR) != 0) return os_failure();
        levels.pop_back();
        current = std::move(parent);
    }
    current.reset();
    if (::rmdir(top.c_str()) != 0) return os_failure();
    return {};
}

result<void> expect_no_link(const std::string& path) {
    if (names_no_file(path)) return failure(EINVAL);
    struct stat info {};
    if (::lstat(without_trailing_separators(path).c_str(), &info) == 0 && S_ISLNK(info.st_mode))
        return failure(ELOOP);
    return {};
}

result<FileIdentity> identity_of(const std::string& path) {
    if (names_no_file(path)) return failure(EINVAL);
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return os_failure();
    return identity_from(info);
}

result<void> create_dir_all(const std::string& path) {
    if (path.empty()) return {};
    if (names_no_file(path)) return failure(EINVAL);
    if (::mkdir(path.c_str(), 0777) == 0) return {};
    int error = errno;
    const std::filesystem::path as_path(path);
    if (error == ENOENT && as_path.has_relative_path() && as_path.parent_path() != as_path) {
        if (auto parent = create_dir_all(as_path.parent_path().native()); !parent) return parent;
        if (::mkdir(path.c_str(), 0777) == 0) return {};
        error = errno;
    }
    // An existing folder is accepted; anything else in the way is the system's error.
    struct stat info {};
    if (error == EEXIST && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return {};
    return failure(error);
}

result<std::string> read_file(const std::string& path) {
    auto in = open_regular(path);
    if (!in) return std::unexpected(std::move(in.error()));
    std::string content;
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(in->descriptor.get(), buffer, sizeof buffer);
        if (n == 0) return content;
        if (n < 0) {
            if (errno == EINTR) continue;
            return os_failure();
        }
        content.append(buffer, static_cast<std::size_t>(n));
    }
}

result<std::chrono::sys_seconds> last_write_time(const std::string& path) {
    if (names_no_file(path)) return failure(EINVAL);
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return os_failure();
    return std::chrono::sys_seconds(std::chrono::seconds(info.st_mtim.tv_sec));
}

result<std::vector<WalkEntry>> list_dir(const std::string& path) {
    if (names_no_file(path)) return failure(EINVAL);
    const DirHandle dir(::opendir(path.c_str()));
    if (!dir) return os_failure();
    std::vector<WalkEntry> entries;
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(dir.get());
        if (entry == nullptr) {
            if (errno != 0) return os_failure();
            return entries;
        }
        if (is_dot_entry(entry->d_name)) continue;
        entries.push_back({path_text(entry->d_name), join_path(path, entry->d_name),
                           entry_is_dir(::dirfd(dir.get()), *entry)});
    }
}

void walk_depth1(const std::string& root, const std::function<bool(const WalkEntry&)>& visit) {
    if (names_no_file(root)) return;
    struct stat own {};
    if (::lstat(root.c_str(), &own) != 0) return;
    std::string root_name = last_component(root);
    if (root_name.empty())
        root_name = path_text(root);
    else
        root_name = path_text(root_name);
    if (!visit({std::move(root_name), root, S_ISDIR(own.st_mode)})) return;

    // A root that is a link to a folder is still listed.
    const DirHandle dir(::opendir(root.c_str()));
    if (!dir) return;
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(dir.get());
        if (entry == nullptr) return;  // end, or an unreadable rest: skipped
        if (is_dot_entry(entry->d_name)) continue;
        if (!visit({path_text(entry->d_name), join_path(root, entry->d_name),
                    entry_is_dir(::dirfd(dir.get()), *entry)}))
            return;
    }
}

}  // namespace caseloom::platform
