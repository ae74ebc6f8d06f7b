#include "platform/paths.hpp"

#include "platform/utf8.hpp"

#include <sys/stat.h>

namespace caseloom::platform {

std::string path_text(const std::filesystem::path& path) {
    return to_valid_utf8(path.native());
}

bool path_exists(const std::filesystem::path& path) {
    struct stat info {};
    return !names_no_file(path.native()) && ::stat(path.c_str(), &info) == 0;
}

}  // namespace caseloom::platform
