#include "platform/files.hpp"

#include "platform/descriptor_posix.hpp"
#include "platform/error_text.hpp"
#include "platform/handle.hpp"
#include "platform/paths.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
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

// A new file of a name of its own in a folder, removed again unless it was kept.
class NewFile {
  public:
    static result<NewFile> create(int folder) {
        static std::atomic<unsigned> counter{0};
        for (;;) {
            std::string name = ".caseloom-copy-" + std::to_string(::getpid()) + "-" +
                               std::to_string(counter.fetch_add(1));
            const int fd = ::openat(folder, name.c_str(),
                                    O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
            if (fd >= 0) return NewFile(folder, std::move(name), fd);
            if (errno != EEXIST) return os_failure();
        }
    }
    NewFile(NewFile&& other) noexcept
        : folder_(other.folder_),
          name_(std::move(other.name_)),
          descriptor_(std::move(other.descriptor_)),
          kept_(std::exchange(other.kept_, true)) {}
    NewFile& operator=(NewFile&&) = delete;
    ~NewFile() {
        if (!kept_) ::unlinkat(folder_, name_.c_str(), 0);
    }

    int get() const { return descriptor_.get(); }

    // Closes the file, reporting what the close reports (a write the system could not finish),
    // and gives it `name`, replacing what was there.
    result<void> close_as(const std::string& name) {
        if (::close(descriptor_.release()) != 0) return os_failure();
        if (::renameat(folder_, name_.c_str(), folder_, name.c_str()) != 0) return os_failure();
        kept_ = true;
        return {};
    }

  private:
    NewFile(int folder, std::string name, int fd)
        : folder_(folder), name_(std::move(name)), descriptor_(fd) {}
    int folder_;
    std::string name_;
    Descriptor descriptor_;
    bool kept_ = false;
};

bool entry_is_dir(int folder, const dirent& entry) {
    if (entry.d_type != DT_UNKNOWN) return entry.d_type == DT_DIR;
    struct stat info {};
    return ::fstatat(folder, entry.d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
           S_ISDIR(info.st_mode);
}

bool is_dot_entry(const char* name) {
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

// A name inside a folder: one component that the system reads whole.
bool is_usable_name(const std::string& name) {
    return !name.empty() && !names_no_file(name) && name.find('/') == std::string::npos;
}

// Opens the real folder `name` inside `folder` without following a link.
Descriptor open_child_folder(int folder, const char* name) {
    return Descriptor(
        ::openat(folder, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
}

// Removes everything inside the open folder `folder`, entering no link.
result<void> remove_contents(Descriptor folder) {
    const DirHandle dir(::fdopendir(folder.get()));
    if (!dir) return os_failure();
    folder.release();  // the stream owns it now
    const int fd = ::dirfd(dir.get());
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(dir.get());
        if (entry == nullptr) {
            if (errno != 0) return os_failure();
            return {};
        }
        if (is_dot_entry(entry->d_name)) continue;
        if (entry_is_dir(fd, *entry)) {
            Descriptor child = open_child_folder(fd, entry->d_name);
            if (!child) return os_failure();
            if (auto removed = remove_contents(std::move(child)); !removed) return removed;
            if (::unlinkat(fd, entry->d_name, AT_REMOVEDIR) != 0) return os_failure();
        } else if (::unlinkat(fd, entry->d_name, 0) != 0) {
            return os_failure();
        }
    }
}

}  // namespace

struct Folder::Open {
    Descriptor descriptor;
    FileIdentity identity;
};

Folder::Folder(std::unique_ptr<Open> open) : open_(std::move(open)) {}
Folder::Folder(Folder&&) noexcept = default;
Folder& Folder::operator=(Folder&&) noexcept = default;
Folder::~Folder() = default;

FileIdentity Folder::identity() const {
    return open_->identity;
}

result<Folder> Folder::open(const std::string& path) {
    if (names_no_file(path)) return failure(EINVAL);
    Descriptor descriptor(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK));
    if (!descriptor) return os_failure();
    struct stat info {};
    if (::fstat(descriptor.get(), &info) != 0) return os_failure();
    return Folder(std::make_unique<Open>(std::move(descriptor), identity_from(info)));
}

result<Folder> Folder::create_child(const std::string& name) const {
    if (!is_usable_name(name)) return failure(EINVAL);
    const int here = open_->descriptor.get();
    if (::mkdirat(here, name.c_str(), 0777) != 0 && errno != EEXIST) return os_failure();
    Descriptor child = open_child_folder(here, name.c_str());
    if (!child) return failure(errno == ENOTDIR || errno == ELOOP ? EEXIST : errno);
    struct stat info {};
    if (::fstat(child.get(), &info) != 0) return os_failure();
    return Folder(std::make_unique<Open>(std::move(child), identity_from(info)));
}

result<void> Folder::copy_file_in(const std::string& from, const std::string& name) const {
    if (!is_usable_name(name)) return failure(EINVAL);
    auto source = open_regular(from);
    if (!source) return std::unexpected(std::move(source.error()));
    const int here = open_->descriptor.get();

    // What the name holds now decides whether it may be replaced; a link is, as itself.
    struct stat there {};
    if (::fstatat(here, name.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0) {
        // The source under this name: writing would destroy what is being copied.
        if (identity_from(there) == identity_from(source->info)) return failure(EINVAL);
        if (S_ISDIR(there.st_mode)) return failure(EISDIR);
        if (!S_ISREG(there.st_mode) && !S_ISLNK(there.st_mode)) return failure(EINVAL);
    } else if (errno != ENOENT) {
        return os_failure();
    }

    auto copy = NewFile::create(here);
    if (!copy) return std::unexpected(std::move(copy.error()));
    if (auto copied = copy_bytes(source->descriptor.get(), copy->get()); !copied) return copied;
    // Like the system's copy call: the copy gets the source's permissions.
    if (::fchmod(copy->get(), source->info.st_mode & 07777) != 0) return os_failure();
    return copy->close_as(name);
}

result<void> Folder::remove_file(const std::string& name) const {
    if (!is_usable_name(name)) return failure(EINVAL);
    if (::unlinkat(open_->descriptor.get(), name.c_str(), 0) != 0) return os_failure();
    return {};
}

result<void> Folder::remove_dir_all(const std::string& name) const {
    if (!is_usable_name(name)) return failure(EINVAL);
    const int here = open_->descriptor.get();
    Descriptor child = open_child_folder(here, name.c_str());
    if (!child) return failure(errno == ELOOP ? ENOTDIR : errno);
    if (auto emptied = remove_contents(std::move(child)); !emptied) return emptied;
    if (::unlinkat(here, name.c_str(), AT_REMOVEDIR) != 0) return os_failure();
    return {};
}

result<FileIdentity> identity_of(const std::string& path) {
    if (names_no_file(path)) return failure(EINVAL);
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) return os_failure();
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

std::expected<void, WriteFailure> write_file(const std::string& path, std::string_view bytes) {
    if (names_no_file(path)) return std::unexpected(WriteFailure{false, os_error_text(EINVAL)});
    const Descriptor out(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    if (!out) return std::unexpected(WriteFailure{false, last_os_error_text()});
    while (!bytes.empty()) {
        const ssize_t n = ::write(out.get(), bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::unexpected(WriteFailure{true, last_os_error_text()});
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return {};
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
