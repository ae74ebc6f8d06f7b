/*
 * Finds and decompresses embedded assets. find_asset hashes a key, maps it through the table's
 * displacement pairs to exactly one slot, and confirms that the stored key matches. lookup_asset
 * then Brotli-decodes that entry's value, and asset_key turns a path into the key form the table
 * is built with. The table is only read, and each decode uses its own decoder and output vector.
 */
#include "shell/assets.hpp"

#include "platform/handle.hpp"

#include <brotli/decode.h>

#include <algorithm>
#include <array>

namespace caseloom::shell {
namespace {

// The limit on both the input offered and the output taken per decoder step.
constexpr std::size_t working_buffer_size = 4096;

using Decoder = platform::Handle<BrotliDecoderState*, BrotliDecoderDestroyInstance>;

std::optional<std::vector<std::uint8_t>> decompress(std::span<const std::uint8_t> stream) {
    const Decoder decoder(BrotliDecoderCreateInstance(nullptr, nullptr, nullptr));
    if (!decoder) return std::nullopt;

    std::vector<std::uint8_t> out;
    // This reservation is only a first guess: decompressed data is usually longer, and the vector
    // grows as chunks are appended.
    out.reserve(stream.size());
    std::array<std::uint8_t, working_buffer_size> chunk;
    std::size_t consumed = 0;
    // The loop ends only through a return in the switch. Each pass offers up to 4096 input bytes
    // and an empty 4096-byte chunk, then appends whatever the decoder wrote, from chunk.data() up
    // to next_out.
    while (true) {
        // Input goes in at most a working buffer at a time, straight from the table.
        const std::size_t offered = std::min(working_buffer_size, stream.size() - consumed);
        std::size_t available_in = offered;
        const std::uint8_t* next_in = stream.data() + consumed;
        std::size_t available_out = chunk.size();
        std::uint8_t* next_out = chunk.data();
        const BrotliDecoderResult result = BrotliDecoderDecompressStream(
            decoder.get(), &available_in, &next_in, &available_out, &next_out, nullptr);
        // The decoder lowers available_in by what it took: offering 4096 and getting 100 back
        // means 3996 bytes consumed.
        consumed += offered - available_in;
        out.insert(out.end(), chunk.data(), next_out);
        switch (result) {
            case BROTLI_DECODER_RESULT_SUCCESS:
                // Trailing bytes after a complete stream make the whole value fail rather than
                // return a partial result.
                if (consumed != stream.size()) return std::nullopt;  // bytes after the stream
                return out;
            case BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT:
                if (consumed == stream.size()) return std::nullopt;  // truncated
                break;
            case BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT:
                break;
            case BROTLI_DECODER_RESULT_ERROR:
                return std::nullopt;
        }
    }
}

}  // namespace

const AssetEntry* find_asset(const AssetTable& table, std::string_view key) {
    // This guard matters because slot_of takes a remainder by the entry count and by the pair
    // count, and either being zero would divide by zero.
    if (table.entries.empty() || table.displacements.empty()) return nullptr;
    const KeyHash hash = hash_asset_key(key, table.hash_key);
    const auto count = static_cast<std::uint32_t>(table.entries.size());
    const AssetEntry& entry = table.entries[slot_of(hash, table.displacements, count)];
    // The perfect hash sends every key, even an absent one, to some slot, so only this comparison
    // rejects unknown keys.
    return entry.key == key ? &entry : nullptr;
}

std::optional<std::vector<std::uint8_t>> lookup_asset(const AssetTable& table,
                                                      std::string_view key) {
    const AssetEntry* entry = find_asset(table, key);
    if (!entry) return std::nullopt;
    return decompress(entry->value);
}

std::string asset_key(std::string_view path) {
    std::string key = "/";
    std::size_t start = 0;
    // Using `<=` lets the text after the last separator be handled; with no separator left,
    // find_first_of gives npos, which is clamped to the size. Example: "a\\./b/" yields "a", ".",
    // "b", "" and becomes "/a/b".
    while (start <= path.size()) {
        const std::size_t end = std::min(path.find_first_of("/\\", start), path.size());
        const std::string_view component = path.substr(start, end - start);
        if (!component.empty() && component != ".") {
            key.append(component);
            key.push_back('/');
        }
        start = end + 1;
    }
    // Removes the trailing "/" added after the last component; an empty path leaves "/" unchanged.
    if (key.size() > 1) key.pop_back();
    return key;
}

}  // namespace caseloom::shell
