#include "platform/utf8.hpp"

namespace caseloom::platform {
namespace {

constexpr std::string_view replacement_character = "\xEF\xBF\xBD";

// Length of the well-formed sequence that starts at `at`, or 0 and the length of the maximal
// ill-formed subpart in `bad`.
std::size_t well_formed_length(std::string_view s, std::size_t at, std::size_t& bad) {
    const auto lead = static_cast<unsigned char>(s[at]);
    if (lead < 0x80) return 1;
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
        bad = 1;
        return 0;
    }
    std::size_t length = 1;
    for (; length <= trailing && at + length < s.size(); ++length) {
        const auto byte = static_cast<unsigned char>(s[at + length]);
        const unsigned char low = length == 1 ? second_low : 0x80;
        const unsigned char high = length == 1 ? second_high : 0xBF;
        if (byte < low || byte > high) break;
    }
    if (length == trailing + 1) return length;
    bad = length;
    return 0;
}

}  // namespace

std::string to_valid_utf8(std::string_view bytes) {
    std::string text;
    text.reserve(bytes.size());
    for (std::size_t at = 0; at < bytes.size();) {
        std::size_t bad = 0;
        const std::size_t length = well_formed_length(bytes, at, bad);
        if (length == 0) {
            text.append(replacement_character);
            at += bad;
        } else {
            text.append(bytes.substr(at, length));
            at += length;
        }
    }
    return text;
}

bool is_valid_utf8(std::string_view bytes) {
    for (std::size_t at = 0; at < bytes.size();) {
        std::size_t bad = 0;
        const std::size_t length = well_formed_length(bytes, at, bad);
        if (length == 0) return false;
        at += length;
    }
    return true;
}

}  // namespace caseloom::platform
