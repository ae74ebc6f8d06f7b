#pragma once
// The immediate commands of the user's identity: user name, home and profile folders.
#include "platform/result.hpp"

#include <string>

namespace caseloom {

result<std::string> get_os_username();
std::string get_home_dir_path();
std::string get_user_profile_path();

}  // namespace caseloom
