#pragma once
// Progress texts for the page: the event "status_update", best effort.
#include "shell/core/shell_handle.hpp"

#include <string_view>

namespace caseloom {

inline void send_status(const shell::ShellHandle& handle, std::string_view text) {
    handle.emit("status_update", text);
}

}  // namespace caseloom
