#pragma once
// Reading the distribution's version from the text of /etc/os-release.
#include <optional>
#include <string>
#include <string_view>

namespace caseloom::shell::services {

// The value of the first non-empty VERSION_ID line, its enclosing quotation marks removed, as
// the file holds it (not necessarily valid UTF-8); nothing when there is none.
std::optional<std::string> os_release_version(std::string_view text);

}  // namespace caseloom::shell::services
