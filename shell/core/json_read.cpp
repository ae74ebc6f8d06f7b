#include "shell/core/json_read.hpp"

#include <string>

namespace caseloom::shell::json {
namespace {

// The deepest nesting of arrays and objects in `text`, counted outside strings. In text that
// is not JSON the count may be off, but then the parser refuses it anyway.
bool nests_deeper_than(std::string_view text, std::size_t limit) {
    std::size_t depth = 0;
    bool in_string = false;
    for (std::size_t at = 0; at < text.size(); ++at) {
        const char c = text[at];
        if (in_string) {
            if (c == '\\') {
                ++at;
            } else if (c == '"') {
                in_string = false;
            }
        } else if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit) return true;
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return false;
}

}  // namespace

result<nlohmann::json> read(std::string_view text) {
    if (nests_deeper_than(text, max_depth)) {
        return std::unexpected("nested deeper than " + std::to_string(max_depth) + " levels");
    }
    try {
        return nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& error) {
        // A parse error, or a number beyond a double's range ("1e400"); the message without
        // the library's "[json.exception.parse_error.101] " tag.
        const std::string_view message = error.what();
        const std::size_t tag_end = message.find("] ");
        return std::unexpected(
            std::string(tag_end == std::string_view::npos ? message : message.substr(tag_end + 2)));
    }
}

}  // namespace caseloom::shell::json
