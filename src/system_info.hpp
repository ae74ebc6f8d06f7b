#pragma once
// The immediate commands: user name, home and profile folders, system reports.
#include <expected>
#include <string>

namespace caseloom {

std::expected<std::string, std::string> get_os_username();
std::string get_home_dir_path();
std::string get_user_profile_path();
std::expected<std::string, std::string> generate_system_info_windows();
std::expected<std::string, std::string> generate_system_info_mac();

}  // namespace caseloom
