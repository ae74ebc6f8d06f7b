#pragma once
// Trimming by the Unicode White_Space property (the whole set, not only ASCII).
#include <string_view>

namespace caseloom {

bool is_white_space(char32_t c);

// `text` (valid UTF-8) without its leading white space.
std::string_view trim_start_white_space(std::string_view text);

// `text` (valid UTF-8) without white space at either end.
std::string_view trim_white_space(std::string_view text);

}  // namespace caseloom
