#pragma once
// The file operations the collection needs, each with the system's error text. Paths and names are
// text: UTF-8, and on Linux any bytes, taken as the file system holds them. A path or name that
// holds U+0000 names no file (see `names_no_file`): every operation on it fails.
#include "platform/result.hpp"

#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <string>
#include <vector>

namespace caseloom::platform {

// Which file a name stands for: two names of one file have the same identity.
struct FileIdentity {
    std::uint64_t device;
    std::uint64_t inode;
    bool operator==(const FileIdentity&) const = default;
};

// The identity of the file that `path` leads to, links followed.
result<FileIdentity> identity_of(const std::string& path);

// Copies the file `from` (links followed) to `to` as the system's copy call does: an existing
// file of that name is truncated and written in place, else a new file is made. Three cases
// fail before anything is written, with the error for an invalid argument: `to` naming the
// source itself (by the same name, a hard link, or a source that is a link to it), and a source
// or target that is neither a regular file nor a folder (a FIFO, a device, a socket), which is
// never waited on; a folder is refused as the system refuses it. A link at `to` is replaced as
// itself, never written through.
result<void> copy_file(const std::string& from, const std::string& to);

// Removes the file `path` (a link itself, not its target).
result<void> remove_file(const std::string& path);

// Removes the real folder `path` and everything in it, entering no link, with a bounded number
// of open folders whatever the depth. A link at `path` is no folder.
result<void> remove_dir_all(const std::string& path);

// Succeeds unless the entry `path` (trailing separators aside) is itself a symbolic link or a
// junction, which fails with the system's error for a link where none may be.
result<void> expect_no_link(const std::string& path);

// Creates the folder and all missing parents; an existing folder is accepted.
result<void> create_dir_all(const std::string& path);

// Reads a whole regular file (it may still be being written by another process). A special file
// (a FIFO, a device) is refused without waiting on it.
result<std::string> read_file(const std::string& path);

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
