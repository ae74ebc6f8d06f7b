#pragma once
// UTF-8 decoding, checks and lossy conversion, for every place where bytes must become text.
#include <cstddef>
#include <string>
#include <string_view>

namespace caseloom::platform {

// One code point as decoded from the bytes at some offset. An ill-formed sequence reads as
// U+FFFD over its maximal ill-formed subpart (the Unicode standard's recommended practice), with
// `well_formed` false.
struct DecodedCodePoint {
    char32_t code_point;
    std::size_t length;  // bytes taken, at least 1
    bool well_formed;
};

// Decodes the code point that starts at `bytes[at]`; `at` must be less than `bytes.size()`.
DecodedCodePoint decode_code_point(std::string_view bytes, std::size_t at);

// `bytes` with every ill-formed UTF-8 sequence replaced by U+FFFD, one replacement character
// per maximal ill-formed subpart.
std::string to_valid_utf8(std::string_view bytes);

bool is_valid_utf8(std::string_view bytes);

}  // namespace caseloom::platform
