#include "shell/core/assets.hpp"

#include "platform/handle.hpp"

#include <brotli/decode.h>

#include <algorithm>

namespace caseloom::shell {
namespace {

constexpr std::size_t working_buffer_size = 4096;

using Decoder = platform::Handle<BrotliDecoderState*, BrotliDecoderDestroyInstance>;

std::optional<std::vector<std::uint8_t>> decompress(std::span<const std::uint8_t> stream,
                                                    std::size_t size) {
    const Decoder decoder(BrotliDecoderCreateInstance(nullptr, nullptr, nullptr));
    if (!decoder) return std::nullopt;

    // The decoder writes at most a working buffer's length at a time, straight into the
    // response's buffer, which is sized at the recorded length: no copy of each piece, and no
    // growth unless the stream holds more than was recorded.
    std::vector<std::uint8_t> out(size);
    std::size_t produced = 0;
    std::size_t consumed = 0;
    while (true) {
        // Input goes in at most a working buffer at a time, straight from the table.
        const std::size_t offered = std::min(working_buffer_size, stream.size() - consumed);
        std::size_t available_in = offered;
        const std::uint8_t* next_in = stream.data() + consumed;
        std::size_t available_out = std::min(working_buffer_size, out.size() - produced);
        std::uint8_t* next_out = out.data() + produced;
        const BrotliDecoderResult result = BrotliDecoderDecompressStream(
            decoder.get(), &available_in, &next_in, &available_out, &next_out, nullptr);
        consumed += offered - available_in;
        produced = static_cast<std::size_t>(next_out - out.data());
        switch (result) {
            case BROTLI_DECODER_RESULT_SUCCESS:
                if (consumed != stream.size()) return std::nullopt;  // bytes after the stream
                out.resize(produced);
                return out;
            case BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT:
                if (consumed == stream.size()) return std::nullopt;  // truncated
                break;
            case BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT:
                if (produced == out.size()) out.resize(out.size() + working_buffer_size);
                break;
            case BROTLI_DECODER_RESULT_ERROR:
                return std::nullopt;
        }
    }
}

}  // namespace

const AssetEntry* find_asset(const AssetTable& table, std::string_view key) {
    if (table.entries.empty() || table.displacements.empty()) return nullptr;
    const KeyHash hash = hash_asset_key(key, table.hash_key);
    const auto count = static_cast<std::uint32_t>(table.entries.size());
    const AssetEntry& entry = table.entries[slot_of(hash, table.displacements, count)];
    return entry.key == key ? &entry : nullptr;
}

std::optional<std::vector<std::uint8_t>> lookup_asset(const AssetTable& table,
                                                      std::string_view key) {
    const AssetEntry* entry = find_asset(table, key);
    if (!entry) return std::nullopt;
    return decompress(entry->value, entry->size);
}

std::string asset_key(std::string_view path) {
    std::string key = "/";
    key.reserve(path.size() + 2);
    auto start = path.begin();
    while (true) {
        // One pass over the characters (find_first_of would search the separators for each).
        const auto end =
            std::find_if(start, path.end(), [](char c) { return c == '/' || c == '\\'; });
        const std::string_view component(start, end);
        if (!component.empty() && component != ".") {
            key.append(component);
            key.push_back('/');
        }
        if (end == path.end()) break;
        start = end + 1;
    }
    if (key.size() > 1) key.pop_back();
    return key;
}

}  // namespace caseloom::shell
