#pragma once
// System error texts: the system's message followed by " (os error <code>)".
#include <string>
#include <system_error>

namespace caseloom::platform {

std::string os_error_text(int code);
std::string os_error_text(const std::error_code& error);

// The error text of the last failed system call (errno).
std::string last_os_error_text();

}  // namespace caseloom::platform
