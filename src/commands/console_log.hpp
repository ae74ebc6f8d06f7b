#pragma once
// The launched application's console log: reading it and finding the preferences folder it
// reports.
#include "platform/result.hpp"

#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace caseloom {

// The line that names the preferences folder, after its leading white space.
inline constexpr std::string_view prefs_line_prefix = "Prefs path             : file:///";

// The whole log as UTF-8 text, while the application may still be writing it. Errors: the
// system's text, or "stream did not contain valid UTF-8".
result<std::string> read_console_log(const std::string& path);

// The folder named by the first line that begins, after leading white space, with
// `prefs_line_prefix`: the rest of that line, white space trimmed at both ends (possibly empty).
// Nothing when no line qualifies. `log` is valid UTF-8.
std::optional<std::string_view> find_reported_prefs_folder(std::string_view log);

}  // namespace caseloom
