#pragma once
// UTF-8 checks and lossy conversion, for every place where bytes must become text.
#include <string>
#include <string_view>

namespace caseloom::platform {

// `bytes` with every ill-formed UTF-8 sequence replaced by U+FFFD, one replacement character
// per maximal ill-formed subpart (the Unicode standard's recommended practice).
std::string to_valid_utf8(std::string_view bytes);

bool is_valid_utf8(std::string_view bytes);

}  // namespace caseloom::platform
