#pragma once
// The file operations the collection needs, each with the system's error text. Paths and names are
// text: UTF-8, and on Linux any bytes, taken as the file system holds them. A path or name that
// holds U+0000 names no file (see `names_no_file`): every operation on it fails.
#include "platform/result.hpp"

#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace caseloom::platform {

// Which file a name stands for: two names of one file have the same identity.
struct FileIdentity {
    std::uint64_t device;
    std::uint64_t inode;
    bool operator==(const FileIdentity&) const = default;
};

// The identity of what `path` names; a link's own, not its target's.
result<FileIdentity> identity_of(const std::string& path);

// An open folder. Whatever is done through it happens inside that very folder, also after its
// path has been renamed or replaced by a link. Names inside it are single components; a link
// found under such a name is never followed.
class Folder {
  public:
    // Opens the folder at `path`; links on the way, and `path` itself, are followed.
    static result<Folder> open(const std::string& path);
    Folder(Folder&&) noexcept;
    Folder& operator=(Folder&&) noexcept;
    ~Folder();

    FileIdentity identity() const;

    // The sub-folder `name`, created when missing. An existing real folder is accepted; anything
    // else of that name (a file, a link) fails as a file in the way does.
    result<Folder> create_child(const std::string& name) const;

    // Copies the file at `from` (links followed) to `name` in this folder, replacing the entry of
    // that name: a link there is replaced, never written through. The copy goes to a new file
    // that then takes the name, so a copy that fails leaves the earlier one whole. Only a
    // regular file is copied, and only onto a regular file, a link or nothing; a copy onto the
    // source itself fails before anything is written.
    result<void> copy_file_in(const std::string& from, const std::string& name) const;

    // Removes the file `name` (a link itself, not its target).
    result<void> remove_file(const std::string& name) const;
    // Removes the real folder `name` and everything in it, entering no link.
    result<void> remove_dir_all(const std::string& name) const;

  private:
    struct Open;
    explicit Folder(std::unique_ptr<Open> open);
    std::unique_ptr<Open> open_;
};

// Creates the folder and all missing parents; an existing folder is accepted.
result<void> create_dir_all(const std::string& path);

// Reads a whole regular file (it may still be being written by another process). A special file
// (a FIFO, a device) is refused without waiting on it.
result<std::string> read_file(const std::string& path);

// Why write_file failed: `created` when the file was open and writing to it failed.
struct WriteFailure {
    bool created;
    std::string error;
};

// Creates the file at `path`, or empties the one there (links followed), and writes `bytes`.
std::expected<void, WriteFailure> write_file(const std::string& path, std::string_view bytes);

// A file's last-write time in whole seconds, links followed: every time a file can carry fits.
result<std::chrono::sys_seconds> last_write_time(const std::string& path);

// One entry of a folder walk: its own type (a link is never a folder).
struct WalkEntry {
    std::string name;  // as text
    std::string path;  // the root joined with the name
    bool is_dir;
};

// Walks `root` one level deep: the root itself first (its name is its last component, or the
// whole path), then its direct entries in the order the file system returns them. A root that
// is a link to a folder is still listed. What cannot be read is skipped. `visit` returns false
// to stop the walk.
void walk_depth1(const std::string& root, const std::function<bool(const WalkEntry&)>& visit);

// Lists the direct entries of a folder in file-system order; an error when it cannot be opened
// or read.
result<std::vector<WalkEntry>> list_dir(const std::string& path);

}  // namespace caseloom::platform
