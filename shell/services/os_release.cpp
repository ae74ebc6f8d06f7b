#include "shell/services/os_release.hpp"

namespace caseloom::shell::services {

// Goes through the text line by line, both "\n"-ended lines and a final line without one, and
// returns the first non-empty VERSION_ID value.
std::optional<std::string> os_release_version(std::string_view text) {
    constexpr std::string_view key = "VERSION_ID=";
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // When no newline is left, the current line is the last one, and the loop ends after it.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (!line.starts_with(key)) continue;
        line.remove_prefix(key.size());
        // If the value starts with a quote, its first and last characters are dropped:
        // VERSION_ID="22.04" gives 22.04.
        if (line.size() >= 2 && (line.front() == '"' || line.front() == '\''))
            line = line.substr(1, line.size() - 2);
        // An empty value, such as VERSION_ID= or VERSION_ID="", is skipped, and the search goes on
        // to later lines.
        if (!line.empty()) return std::string(line);
    }
    return std::nullopt;
}

}  // namespace caseloom::shell::services
