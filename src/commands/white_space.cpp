/*
 * Trims text by the full Unicode White_Space set, decoding UTF-8 one code point at a time.
 */
#include "src/commands/white_space.hpp"

#include "platform/utf8.hpp"

namespace caseloom {

// The set includes NEL (0x85), no-break spaces and the line and paragraph separators, not only
// ASCII spaces.
bool is_white_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

std::string_view trim_start_white_space(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const platform::DecodedCodePoint decoded = platform::decode_code_point(text, i);
        if (!is_white_space(decoded.code_point)) break;
        i += decoded.length;
    }
    return text.substr(i);
}

std::string_view trim_white_space(std::string_view text) {
    text = trim_start_white_space(text);
    // Decoded forwards: the text ends with the last character that is not white space.
    std::size_t end = 0;
    for (std::size_t i = 0; i < text.size();) {
        const platform::DecodedCodePoint decoded = platform::decode_code_point(text, i);
        i += decoded.length;
        if (!is_white_space(decoded.code_point)) end = i;
    }
    return text.substr(0, end);
}

}  // namespace caseloom
