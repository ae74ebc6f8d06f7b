#pragma once
// Base64 as a page's script writes it (btoa), read leniently: what is not of the alphabet is
// skipped, "=" ends a group early, an unfinished last group is dropped, and the text ends at its
// first U+0000.
#include <cstdint>
#include <string_view>
#include <vector>

namespace caseloom::shell {

std::vector<std::uint8_t> decode_base64(std::string_view text);

}  // namespace caseloom::shell
