/*
 * Decodes UTF-8 one code point at a time within the well-formed byte ranges, and builds both the
 * checker and the lossy repair by walking that decoder across the input.
 */
#include "platform/utf8.hpp"

namespace caseloom::platform {
namespace {

constexpr std::string_view replacement_character = "\xEF\xBF\xBD";
constexpr char32_t replacement_code_point = 0xFFFD;

}  // namespace

DecodedCodePoint decode_code_point(std::string_view bytes, std::size_t at) {
    const auto lead = static_cast<unsigned char>(bytes[at]);
    if (lead < 0x80) return {lead, 1, true};
    std::size_t trailing = 0;
    unsigned char second_low = 0x80;
    unsigned char second_high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        trailing = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        trailing = 2;
        if (lead == 0xE0) second_low = 0xA0;   // overlong
        if (lead == 0xED) second_high = 0x9F;  // surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        trailing = 3;
        if (lead == 0xF0) second_low = 0x90;   // overlong
        if (lead == 0xF4) second_high = 0x8F;  // above U+10FFFF
    } else {
        // Continuation bytes, 0xC0, 0xC1 and leads above 0xF4 never start a sequence, so each
        // becomes one U+FFFD of length 1.
        return {replacement_code_point, 1, false};
    }
    // Keeps the lead's payload bits: the mask is 0x1F, 0x0F or 0x07 for one, two or three trailing
    // bytes; e.g. 0xC3 keeps 0x03, and with 0xA9 next the result is (0x03 << 6) | 0x29 = 0xE9.
    char32_t code_point = lead & (0x3F >> trailing);
    std::size_t length = 1;
    // Stops at the input's end or at the first byte out of range, so `length` covers only the
    // maximal subpart; e.g. 0xE0 then 0x80 breaks at once, since 0x80 is below 0xA0.
    for (; length <= trailing && at + length < bytes.size(); ++length) {
        const auto byte = static_cast<unsigned char>(bytes[at + length]);
        const unsigned char low = length == 1 ? second_low : 0x80;
        const unsigned char high = length == 1 ? second_high : 0xBF;
        if (byte < low || byte > high) break;
        code_point = (code_point << 6) | (byte & 0x3F);
    }
    if (length == trailing + 1) return {code_point, length, true};
    return {replacement_code_point, length, false};
}

std::string to_valid_utf8(std::string_view bytes) {
    std::string text;
    text.reserve(bytes.size());
    for (std::size_t at = 0; at < bytes.size();) {
        const DecodedCodePoint decoded = decode_code_point(bytes, at);
        if (decoded.well_formed)
            text.append(bytes.substr(at, decoded.length));
        else
            text.append(replacement_character);
        at += decoded.length;
    }
    return text;
}

bool is_valid_utf8(std::string_view bytes) {
    for (std::size_t at = 0; at < bytes.size();) {
        const DecodedCodePoint decoded = decode_code_point(bytes, at);
        if (!decoded.well_formed) return false;
        at += decoded.length;
    }
    return true;
}

}  // namespace caseloom::platform
