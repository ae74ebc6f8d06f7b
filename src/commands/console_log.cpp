/*
 * Reads the launched application's console log whole and rejects it unless it is valid UTF-8. Then
 * it scans the text line by line for the first line that announces the preferences folder.
 */
#include "src/commands/console_log.hpp"

#include "platform/files.hpp"
#include "platform/utf8.hpp"
#include "src/commands/white_space.hpp"

namespace caseloom {

result<std::string> read_console_log(const std::string& path) {
    auto content = platform::read_file(path);
    // A read error passes through unchanged; only text that was actually read is checked.
    if (content && !platform::is_valid_utf8(*content))
        return std::unexpected(std::string("stream did not contain valid UTF-8"));
    return content;
}

std::optional<std::string_view> find_reported_prefs_folder(std::string_view log) {
    while (!log.empty()) {
        const std::size_t feed = log.find('\n');
        std::string_view line = log.substr(0, feed);
        log = feed == std::string_view::npos ? std::string_view{} : log.substr(feed + 1);
        // Only a line ended by a line feed sheds a trailing carriage return.
        if (feed != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);

        const std::string_view rest = trim_start_white_space(line);
        if (rest.starts_with(prefs_line_prefix))
            return trim_white_space(rest.substr(prefs_line_prefix.size()));
    }
    return std::nullopt;
}

}  // namespace caseloom
