#pragma once
// Handing things to the desktop: opening an address or a path with the user's default
// application, and showing an item in the file manager. Each blocks briefly: run them off the
// main thread.
#include "platform/result.hpp"

#include <expected>
#include <string>

namespace caseloom::shell::services {

// `target` is an address with a scheme ("https://…", "mailto:…") or a local path.
result<void> open_with_default_app(const std::string& target);

// Shows `path` selected in its folder in the file manager. Linux: the file manager's ShowItems on
// the session bus, else the folder that holds it opened. Windows: the shell's folder view, else
// explorer.exe asked to select it.
result<void> reveal_in_file_manager(const std::string& path);

}  // namespace caseloom::shell::services
