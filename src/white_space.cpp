/*
 * Trims Unicode white space from valid UTF-8 text and returns views into the same text, without
 * copying. Trimming the start decodes forward one character at a time. Trimming the end steps back
 * over continuation bytes to each character's lead byte, then decodes from there.
 */
#include "src/white_space.hpp"

namespace caseloom {
namespace {

bool is_continuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

// Decodes the character that starts at `text[i]` (the text is valid UTF-8) and its length.
char32_t decode_at(std::string_view text, std::size_t i, std::size_t& length) {
    const auto lead = static_cast<unsigned char>(text[i]);
    // The length comes from the lead byte alone, and the mask keeps only its value bits: 0xE3
    // gives length 3 and 0xE3 & 0x0F = 3. The bounds check stops decoding at the end of the text.
    length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    char32_t c = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t k = 1; k < length && i + k < text.size(); ++k)
        c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    return c;
}

}  // namespace

bool is_white_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

std::string_view trim_start_white_space(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t length = 0;
        if (!is_white_space(decode_at(text, i, length))) break;
        i += length;
    }
    return text.substr(i);
}

std::string_view trim_white_space(std::string_view text) {
    text = trim_start_white_space(text);
    std::size_t end = text.size();
    while (end > 0) {
        std::size_t start = end - 1;
        while (start > 0 && is_continuation(static_cast<unsigned char>(text[start]))) --start;
        std::size_t length = 0;
        if (!is_white_space(decode_at(text, start, length))) break;
        end = start;
    }
    return text.substr(0, end);
}

}  // namespace caseloom
