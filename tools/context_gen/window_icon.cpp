/*
 * Loads an icon file and returns its 32 by 32 image as RGBA bytes. It checks the six-byte header
 * (reserved 0, type 1), walks the 16-byte directory entries that follow it, and picks the first
 * entry whose width and height bytes are both 32. The bytes that entry points to must be a PNG,
 * which libpng's simplified API decodes.
 */
#include "tools/context_gen/window_icon.hpp"

#include <png.h>

#include <cstring>
#include <fstream>
#include <iterator>

namespace caseloom::context_gen {
namespace {

std::uint32_t read_le(const std::vector<std::uint8_t>& bytes, std::size_t at, int size) {
    std::uint32_t value = 0;
    // Little-endian: the bytes 0x02 0x01 at `at` give 0x0102; the caller bounds the index first.
    for (int i = size - 1; i >= 0; --i) value = (value << 8) | bytes[at + i];
    return value;
}

}  // namespace

result<std::vector<std::uint8_t>> decode_icon_32(const std::filesystem::path& ico_file) {
    std::ifstream in(ico_file, std::ios::binary);
    const std::vector<std::uint8_t> ico{std::istreambuf_iterator<char>(in), {}};
    const std::string name = ico_file.string();
    if (ico.size() < 6 || read_le(ico, 0, 2) != 0 || read_le(ico, 2, 2) != 1) {
        return std::unexpected(name + " is not an icon file");
    }
    const std::uint32_t count = read_le(ico, 4, 2);
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::size_t entry = 6 + 16 * static_cast<std::size_t>(i);
        // A count larger than the directory actually stored ends the search with "holds no
        // 32-pixel image".
        if (entry + 16 > ico.size()) break;
        if (ico[entry] != 32 || ico[entry + 1] != 32) continue;
        const std::uint32_t size = read_le(ico, entry + 8, 4);
        const std::uint32_t offset = read_le(ico, entry + 12, 4);
        // Widened before adding, so the image must lie wholly inside the file.
        if (std::size_t{offset} + size > ico.size()) return std::unexpected(name + " is truncated");

        png_image image;
        std::memset(&image, 0, sizeof image);
        image.version = PNG_IMAGE_VERSION;
        if (!png_image_begin_read_from_memory(&image, ico.data() + offset, size)) {
            return std::unexpected(name + ": the 32-pixel image is not a PNG: " + image.message);
        }
        image.format = PNG_FORMAT_RGBA;
        // With the RGBA format set, PNG_IMAGE_SIZE is 32 × 32 × 4 = 4096 bytes once the size is
        // checked.
        std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
        // A row stride of 0 means packed rows, top row first.
        if (image.width != 32 || image.height != 32 ||
            !png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
            png_image_free(&image);
            return std::unexpected(name + ": cannot decode the 32-pixel image");
        }
        return pixels;
    }
    return std::unexpected(name + " holds no 32-pixel image");
}

}  // namespace caseloom::context_gen
