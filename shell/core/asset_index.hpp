#pragma once
// The perfect-hash index of the embedded asset table. The build places the entries with these
// functions and the shell finds them with the same ones, so a lookup costs one hash and one
// comparison.
#include <cstdint>
#include <span>
#include <string_view>

namespace caseloom::shell {

struct DisplacementPair {
    std::uint32_t d1;
    std::uint32_t d2;
};

// The three numbers that a key contributes to its slot.
struct KeyHash {
    std::uint32_t g;   // picks the displacement pair
    std::uint32_t f1;  // scaled by d1
    std::uint32_t f2;  // added as is
};

// SipHash-1-3 (128-bit output, keys 0 and `hash_key`) of the key's UTF-8 bytes: g is bits 32-63
// of the first 64-bit half, f1 bits 0-31 of it, f2 bits 0-31 of the second half (each half read
// little-endian from the digest).
KeyHash hash_asset_key(std::string_view key, std::uint64_t hash_key);

// (d2 + f1 * d1 + f2) mod 2^32 mod entry_count, with the pair numbered g mod pair count.
constexpr std::uint32_t slot_of(const KeyHash& hash, DisplacementPair pair,
                                std::uint32_t entry_count) {
    return (pair.d2 + hash.f1 * pair.d1 + hash.f2) % entry_count;
}

constexpr std::uint32_t slot_of(const KeyHash& hash, std::span<const DisplacementPair> pairs,
                                std::uint32_t entry_count) {
    return slot_of(hash, pairs[hash.g % pairs.size()], entry_count);
}

}  // namespace caseloom::shell
