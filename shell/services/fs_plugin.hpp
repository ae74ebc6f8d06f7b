#pragma once
// The fs plug-in: file access from the page within the granted path scopes. This shell carries
// out no file operation for the page, so the plug-in sets up only where its scopes allow no path;
// each of its commands then refuses the path it is given as outside the scope.
#include "platform/result.hpp"
#include "shell/core/grants.hpp"
#include "shell/services/service_host.hpp"

#include <array>
#include <string_view>

namespace caseloom::shell::services {

// The commands, each taking the argument "path".
inline constexpr std::array<std::string_view, 7> fs_commands = {"exists",
                                                                "mkdir",
                                                                "read_dir",
                                                                "read_file",
                                                                "read_text_file",
                                                                "read_text_file_lines",
                                                                "read_text_file_lines_next"};

// Refuses each call with "forbidden path: <path>". Fails when the fs plug-in's global scope, or a
// command scope of one of its grants, allows a path.
result<CommandServer> fs_server(const Grants& grants);

}  // namespace caseloom::shell::services
