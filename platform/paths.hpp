#pragma once
// Path text rules. The native functions follow this system; `windows` holds the rules of the
// Windows build as pure functions so they are tested here too.
#include <string>
#include <string_view>

namespace caseloom::platform {

#ifdef _WIN32
inline constexpr char native_separator = '\\';
// Every character that separates components here.
inline constexpr std::string_view native_separators = "\\/";
#else
inline constexpr char native_separator = '/';
inline constexpr std::string_view native_separators = "/";
#endif

// Joins with the native separator unless `base` is empty or already ends in one.
std::string join_path(std::string_view base, std::string_view name);

// The last normal component of `path` (trailing separators ignored); empty when it has none
// (the root, or an empty path).
std::string last_component(std::string_view path);

// A path as text to show, invalid UTF-8 (a Linux name's raw bytes) replaced by U+FFFD.
std::string path_text(std::string_view path);

// A path exists when its metadata can be read, links followed.
bool path_exists(const std::string& path);

// A path text holding U+0000 names no file: the system would read it only up to that character, so
// every file operation on it fails with the error for an invalid argument instead.
bool names_no_file(std::string_view path);

// Equality by components: repeated and trailing separators are ignored, nothing else.
bool paths_equal(std::string_view a, std::string_view b);

namespace windows {
// "\" between the parts unless `base` is empty, ends in "\" or "/", or is a bare drive ("C:").
std::string join_path(std::string_view base, std::string_view name);
// The last normal component ("\" and "/" both separate; a drive or root prefix is no component).
std::string last_component(std::string_view path);
// Component-wise equality with "\" and "/" as separators; repeated and trailing separators
// ignored; components compared exactly, prefixes (drive letters) case-insensitively.
bool paths_equal(std::string_view a, std::string_view b);
}  // namespace windows

}  // namespace caseloom::platform
