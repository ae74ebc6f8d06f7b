#pragma once
// Lossy UTF-8: what the shell does with bytes that must become text.
#include <string>
#include <string_view>

namespace caseloom::shell {

// `bytes` with every ill-formed UTF-8 sequence replaced by U+FFFD, one replacement character
// per maximal ill-formed subpart (the Unicode standard's recommended practice).
std::string to_valid_utf8(std::string_view bytes);

}  // namespace caseloom::shell
