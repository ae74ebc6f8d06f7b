#pragma once
// The support-data collection and the launch of the chosen application.
#include "platform/result.hpp"
#include "shell/core/shell_handle.hpp"
#include "src/commands/records.hpp"

#include <expected>
#include <string>

namespace caseloom {

result<CollectResult> collect_data_and_launch_app(const shell::ShellHandle& app_handle,
                                                  ZtlInstallation installation,
                                                  std::string target_path);

}  // namespace caseloom
