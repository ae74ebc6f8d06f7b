#pragma once
// Decoding the arguments of the task commands, with the shell's argument errors.
#include "platform/result.hpp"
#include "shell/core/call.hpp"
#include "src/commands/records.hpp"

#include <expected>
#include <string>

namespace caseloom {

// The "installation" argument of collect_data_and_launch_app.
result<ZtlInstallation> decode_installation_arg(const shell::Call& call);

// The "targetPath" argument of collect_data_and_launch_app: any JSON string.
result<std::string> decode_target_path_arg(const shell::Call& call);

}  // namespace caseloom
