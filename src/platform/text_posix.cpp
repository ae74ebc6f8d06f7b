/*
 * Validates UTF-8 and converts it lossily with one scanner, sequence_length, which checks the lead
 * byte and then the allowed range of each following byte. is_valid_utf8 stops at the first
 * ill-formed sequence. to_text_lossy copies each good sequence unchanged and replaces each maximal
 * bad subpart with one U+FFFD, skipping exactly that subpart.
 */
#include "text.hpp"

namespace caseloom::platform {
namespace {

// Length of the well-formed UTF-8 sequence at `i`, or 0 with `bad` set to the length of the
// maximal ill-formed subpart to replace.
std::size_t sequence_length(std::string_view s, std::size_t i, std::size_t& bad) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) return 1;
    std::size_t need = 0;
    unsigned char lo = 0x80, hi = 0xBF;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        need = 1;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        need = 2;
        // Only the first continuation byte gets a narrowed range: E0 and F0 raise its floor
        // against overlong forms, ED lowers its ceiling against surrogates, F4 lowers it against
        // values above U+10FFFF.
        if (b0 == 0xE0) lo = 0xA0;
        if (b0 == 0xED) hi = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        need = 3;
        if (b0 == 0xF0) lo = 0x90;
        if (b0 == 0xF4) hi = 0x8F;
    } else {
        bad = 1;
        return 0;
    }
    std::size_t got = 1;
    for (; got <= need; ++got) {
        // Running out of input counts like a bad byte, so a sequence cut off at the end becomes
        // one bad subpart of the bytes that were present.
        if (i + got >= s.size()) break;
        const auto b = static_cast<unsigned char>(s[i + got]);
        const unsigned char low = got == 1 ? lo : 0x80;
        const unsigned char high = got == 1 ? hi : 0xBF;
        if (b < low || b > high) break;
    }
    // got counts the accepted bytes, lead included, so a full sequence ends with got == need + 1.
    // For E2 82 41: need is 2, 82 is accepted, 41 breaks the loop with got 2, and two bytes become
    // one U+FFFD.
    if (got == need + 1) return got;
    bad = got;
    return 0;
}

}  // namespace

bool is_valid_utf8(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
        std::size_t bad = 0;
        const std::size_t n = sequence_length(bytes, i, bad);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

std::string to_text_lossy(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
        std::size_t bad = 0;
        const std::size_t n = sequence_length(bytes, i, bad);
        if (n == 0) {
            out.append("\xEF\xBF\xBD");
            // bad is at least 1 on every failing path, so the loop always advances.
            i += bad;
        } else {
            out.append(bytes.substr(i, n));
            i += n;
        }
    }
    return out;
}

}  // namespace caseloom::platform
