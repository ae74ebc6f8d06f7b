#pragma once
// The immediate commands of the system reports.
#include "platform/result.hpp"

#include <string>

namespace caseloom {

result<std::string> generate_system_info_windows();
result<std::string> generate_system_info_mac();

}  // namespace caseloom
