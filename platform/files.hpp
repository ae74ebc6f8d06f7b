#pragma once
// The file operations the collection needs, each with the system's error text.
#include "platform/result.hpp"

#include <chrono>
#include <expected>
#include <filesystem>
#include <functional>
#include <string>

namespace caseloom::platform {

// Creates the folder and all missing parents; an existing folder is accepted.
result<void> create_dir_all(const std::filesystem::path& path);

// Copies one file, replacing a file of the same name (in-kernel copy where the kernel has one).
result<void> copy_file(const std::filesystem::path& from, const std::filesystem::path& to);

// Removes a folder and everything in it.
result<void> remove_dir_all(const std::filesystem::path& path);
result<void> remove_file(const std::filesystem::path& path);

// Reads a whole file (it may still be being written by another process).
result<std::string> read_file(const std::filesystem::path& path);

// A file's last-write time, links followed.
result<std::chrono::system_clock::time_point> last_write_time(const std::filesystem::path& path);

// One entry of a folder walk: its own type (a link is never a folder).
struct WalkEntry {
    std::string name;            // as text
    std::filesystem::path path;  // the root joined with the name
    bool is_dir;
};

// Walks `root` one level deep: the root itself first (its name is its last component, or the
// whole path), then its direct entries in the order the file system returns them. A root that
// is a link to a folder is still listed. What cannot be read is skipped. `visit` returns false
// to stop the walk.
void walk_depth1(const std::filesystem::path& root,
                 const std::function<bool(const WalkEntry&)>& visit);

// Lists the direct entries of a folder in file-system order; an error when it cannot be opened
// or read.
result<std::vector<WalkEntry>> list_dir(const std::filesystem::path& path);

}  // namespace caseloom::platform
