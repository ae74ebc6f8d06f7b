#pragma once
// The core app service: the program's name, version and identifier, and the shell's version.
#include "shell/services/service_host.hpp"

namespace caseloom::shell::services {

// This shell's own version, as "plugin:app|shell_version" reports it.
inline constexpr std::string_view shell_version = "0.1.0";

CommandServer app_service(const ServiceHost& host);

}  // namespace caseloom::shell::services
