#include "platform/files.hpp"
#include "platform/result.hpp"

#include "platform/descriptor_posix.hpp"
#include "platform/error_text.hpp"
#include "platform/handle.hpp"
#include "platform/paths.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace caseloom::platform {
namespace {

using DirHandle = Handle<DIR*, ::closedir>;

std::unexpected<std::string> os_failure() {
    return std::unexpected(last_os_error_text());
}

// Copies all bytes from `in` to `out`: in-kernel first, plain reads where the kernel refuses.
result<void> copy_bytes(int in, int out, off_t size) {
    bool kernel_copy = true;
    off_t done = 0;
    while (kernel_copy && done < size) {
        const ssize_t n =
            ::copy_file_range(in, nullptr, out, nullptr, static_cast<std::size_t>(size - done), 0);
        if (n > 0) {
            done += n;
        } else if (n == 0) {
            break;  // the file shrank while copying; take what there is
        } else if (errno == EINTR) {
            continue;
        } else if (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP) {
            kernel_copy = false;
        } else {
            return os_failure();
        }
    }
    if (kernel_copy) return {};
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n == 0) return {};
        if (n < 0) {
            if (errno == EINTR) continue;
            return os_failure();
        }
        for (ssize_t written = 0; written < n;) {
            const ssize_t w = ::write(out, buffer + written, static_cast<std::size_t>(n - written));
            if (w < 0) {
                if (errno == EINTR) continue;
                return os_failure();
            }
            written += w;
        }
    }
}

bool entry_is_dir(DIR* dir, const dirent& entry) {
    if (entry.d_type != DT_UNKNOWN) return entry.d_type == DT_DIR;
    struct stat info {};
    return ::fstatat(::dirfd(dir), entry.d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
           S_ISDIR(info.st_mode);
}

bool is_dot_entry(const char* name) {
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

}  // namespace

result<void> create_dir_all(const std::filesystem::path& path) {
    if (path.empty()) return {};
    if (::mkdir(path.c_str(), 0777) == 0) return {};
    if (errno == ENOENT && path.has_relative_path() && path.parent_path() != path) {
        if (auto parent = create_dir_all(path.parent_path()); !parent) return parent;
        if (::mkdir(path.c_str(), 0777) == 0) return {};
    }
    // An existing folder is accepted; anything else in the way is the system's error.
    const int error = errno;
    struct stat info {};
    if (error == EEXIST && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return {};
    return std::unexpected(os_error_text(error));
}

result<void> copy_file(const std::filesystem::path& from, const std::filesystem::path& to) {
    const Descriptor in(::open(from.c_str(), O_RDONLY | O_CLOEXEC));
    if (!in) return os_failure();
    struct stat info {};
    if (::fstat(in.get(), &info) != 0) return os_failure();
    if (S_ISDIR(info.st_mode)) return std::unexpected(os_error_text(EISDIR));
    const Descriptor out(
        ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, info.st_mode & 07777));
    if (!out) return os_failure();
    if (auto copied = copy_bytes(in.get(), out.get(), info.st_size); !copied) return copied;
    // Like the system's copy call: the copy gets the source's permissions.
    if (::fchmod(out.get(), info.st_mode & 07777) != 0) return os_failure();
    return {};
}

result<void> remove_dir_all(const std::filesystem::path& path) {
    std::error_code error;
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) return os_failure();
    if (!S_ISDIR(info.st_mode)) return std::unexpected(os_error_text(ENOTDIR));
    std::filesystem::remove_all(path, error);
    if (error) return std::unexpected(os_error_text(error));
    return {};
}

result<void> remove_file(const std::filesystem::path& path) {
    if (::unlink(path.c_str()) != 0) return os_failure();
    return {};
}

result<std::string> read_file(const std::filesystem::path& path) {
    const Descriptor in(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!in) return os_failure();
    std::string content;
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(in.get(), buffer, sizeof buffer);
        if (n == 0) return content;
        if (n < 0) {
            if (errno == EINTR) continue;
            return os_failure();
        }
        content.append(buffer, static_cast<std::size_t>(n));
    }
}

result<std::chrono::system_clock::time_point> last_write_time(const std::filesystem::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return os_failure();
    using namespace std::chrono;
    return system_clock::time_point(duration_cast<system_clock::duration>(
        seconds(info.st_mtim.tv_sec) + nanoseconds(info.st_mtim.tv_nsec)));
}

result<std::vector<WalkEntry>> list_dir(const std::filesystem::path& path) {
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
        entries.push_back({path_text(entry->d_name), join_path(path.native(), entry->d_name),
                           entry_is_dir(dir.get(), *entry)});
    }
}

void walk_depth1(const std::filesystem::path& root,
                 const std::function<bool(const WalkEntry&)>& visit) {
    struct stat own {};
    if (::lstat(root.c_str(), &own) != 0) return;
    std::string root_name = last_component(root.native());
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
        if (!visit({path_text(entry->d_name), join_path(root.native(), entry->d_name),
                    entry_is_dir(dir.get(), *entry)}))
            return;
    }
}

}  // namespace caseloom::platform
