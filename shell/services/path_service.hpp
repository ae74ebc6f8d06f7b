#pragma once
// The core path service: "plugin:path|resolve_directory" and the path-text helpers (resolve,
// normalize, join, dirname, extname, basename, is_absolute).
#include "platform/result.hpp"
#include "shell/services/service_host.hpp"

#include <expected>
#include <string>

namespace caseloom::shell::services {

// The folder behind one of the page's base-directory codes (18 is the Desktop); each system's in
// its own file.
result<std::string> base_directory(std::int64_t code, const AppIdentity& app);

// `name` below `base`, as the path service joins paths.
std::string joined_path(std::string_view base, std::string_view name);

CommandServer path_service(const ServiceHost& host);

}  // namespace caseloom::shell::services
