/*
 * Decodes Base64 through a 256-entry rank table built at compile time. Each time four valid
 * characters are collected, their 24 bits give 1 to 3 bytes, depending on whether the last two
 * characters are "=".
 */
#include "shell/core/base64.hpp"

#include <array>

namespace caseloom::shell {
namespace {

// Ranks run from 0 to 63, so this marker never clashes with a real rank.
constexpr std::uint8_t not_base64 = 0xFF;

// Each byte's six bits; "=" counts as a zero whose place is left out of the output.
constexpr std::array<std::uint8_t, 256> ranks = [] {
    std::array<std::uint8_t, 256> table{};
    table.fill(not_base64);
    constexpr std::string_view alphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (std::size_t i = 0; i < alphabet.size(); ++i)
        table[static_cast<unsigned char>(alphabet[i])] = static_cast<std::uint8_t>(i);
    table['='] = 0;
    return table;
}();

}  // namespace

std::vector<std::uint8_t> decode_base64(std::string_view text) {
    // When there is no U+0000, find returns npos and substr keeps the whole text.
    text = text.substr(0, text.find('\0'));
    std::vector<std::uint8_t> out;
    out.reserve(text.size() / 4 * 3);
    std::uint32_t bits = 0;
    int count = 0;
    char last = 0;
    char before_last = 0;
    for (const char c : text) {
        const std::uint8_t rank = ranks[static_cast<unsigned char>(c)];
        if (rank == not_base64) continue;
        before_last = last;
        last = c;
        // bits is never cleared, but older groups sit above bit 23, and the byte casts below drop
        // them.
        bits = bits << 6 | rank;
        if (++count < 4) continue;
        out.push_back(static_cast<std::uint8_t>(bits >> 16));
        // "QQ==" collects 0x410000 and outputs only 0x41, because both trailing characters are
        // "=".
        if (before_last != '=') out.push_back(static_cast<std::uint8_t>(bits >> 8));
        if (last != '=') out.push_back(static_cast<std::uint8_t>(bits));
        count = 0;
    }
    return out;
}

}  // namespace caseloom::shell
