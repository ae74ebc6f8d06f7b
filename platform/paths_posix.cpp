#include "platform/paths.hpp"

#include <sys/stat.h>

namespace caseloom::platform {

bool path_exists(const std::string& path) {
    struct stat info {};
    return !names_no_file(path) && ::stat(path.c_str(), &info) == 0;
}

}  // namespace caseloom::platform
