#pragma once
// Finding the installations and their preferences folders.
#include "platform/result.hpp"
#include "shell/core/shell_handle.hpp"
#include "src/commands/records.hpp"

#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace caseloom {

// The installations newest first, or "No Zantrel installations found.". Never an empty list.
result<std::vector<ZtlInstallation>> scan_ztl_installations(const shell::ShellHandle& app_handle);

// The preferences folder of one installation, or the empty text. Writes trace lines.
std::string find_app_data(std::string_view version, std::string_view app_data,
                          std::string_view suffix);

}  // namespace caseloom
