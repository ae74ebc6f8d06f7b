/*
 * Maps path text to std::filesystem paths unchanged on POSIX. It tests existence with stat, which
 * follows links; a text holding U+0000 never exists.
 */
#include "platform/paths.hpp"

#include <sys/stat.h>

namespace caseloom::platform {

std::filesystem::path to_native_path(std::string_view text) {
    return std::filesystem::path(std::string(text));
}

std::string from_native_path(const std::filesystem::path& path) {
    return path.native();
}

bool path_exists(const std::string& path) {
    struct stat info {};
    return !names_no_file(path) && ::stat(path.c_str(), &info) == 0;
}

}  // namespace caseloom::platform
