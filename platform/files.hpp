#pragma once
// The file operations the collection needs, each with the system's error text.
#include <chrono>
#include <expected>
#include <filesystem>
#include <functional>
#include <string>

namespace caseloom::platform {

// Creates the folder and all missing parents; an existing folder is accepted.
std::expected<void, std::string> create_dir_all(const std::filesystem::path& path);

// Copies one file, replacing a file of the same name (in-kernel copy where the kernel has one).
std::expected<void, std::string> copy_file(const std::filesystem::path& from,
                                           const std::filesystem::path& to);

// Removes a folder and everything in it.
std::expected<void, std::string> remove_dir_all(const std::filesystem::path& path);
std::expected<void, std::string> remove_file(const std::filesystem::path& path);

// Reads a whole file (it may still be being written by another process).
std::expected<std::string, std::string> read_file(const std::filesystem::path& path);

// A file's last-write time, links followed.
std::expected<std::chrono::system_clock::time_point, std::string> last_write_time(
    const std::filesystem::path& path);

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
std::expected<std::vector<WalkEntry>, std::string> list_dir(const std::filesystem::path& path);

}  // namespace caseloom::platform
