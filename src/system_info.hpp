#pragma once
// The immediate commands: user name, home and profile folders, system reports.
#include "platform/result.hpp"

#include <expected>
#include <string>

namespace caseloom {

result<std::string> get_os_username();
std::string get_home_dir_path();
std::string get_user_profile_path();
result<std::string> generate_system_info_windows();
result<std::string> generate_system_info_mac();

}  // namespace caseloom
