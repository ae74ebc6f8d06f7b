#pragma once
// Text from operating-system strings: UTF-8 validation and lossy conversion.
#include <string>
#include <string_view>

namespace caseloom::platform {

bool is_valid_utf8(std::string_view bytes);

// `bytes` with every ill-formed UTF-8 sequence replaced by U+FFFD (maximal subparts, one
// replacement character each, as the Unicode standard recommends).
std::string to_text_lossy(std::string_view bytes);

}  // namespace caseloom::platform
