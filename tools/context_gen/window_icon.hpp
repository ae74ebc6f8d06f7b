#pragma once
// The default window icon: the 32-pixel image of the program's icon file, decoded to RGBA.
#include "platform/result.hpp"

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <vector>

namespace caseloom::context_gen {

// 32 x 32 x 4 bytes, rows top to bottom, straight alpha. The image must be stored as PNG.
result<std::vector<std::uint8_t>> decode_icon_32(const std::filesystem::path& ico_file);

}  // namespace caseloom::context_gen
