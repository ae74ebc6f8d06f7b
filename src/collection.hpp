#pragma once
// The support-data collection and the launch of the chosen application.
#include "shell/shell_handle.hpp"
#include "src/records.hpp"

#include <expected>
#include <string>

namespace caseloom {

std::expected<CollectResult, std::string> collect_data_and_launch_app(
    const shell::ShellHandle& app_handle, ZtlInstallation installation, std::string target_path);

}  // namespace caseloom
