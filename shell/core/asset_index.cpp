/*
 * Computes a 128-bit SipHash with one compression round and three finalisation rounds for asset
 * keys, in plain C++. SipState holds the four-word state. hash_asset_key feeds it the key as
 * little-endian 64-bit words, then one final word with the leftover bytes and the length, and
 * finish produces two 64-bit halves that are cut into KeyHash. No state is shared between calls.
 */
#include "shell/core/asset_index.hpp"

#include <array>
#include <bit>

namespace caseloom::shell {
namespace {

// SipHash's state, with its rounds and 128-bit finalisation (the variant with "0xee" in v1).
class SipState {
  public:
    // k0 enters v0 and v2, and k1 enters v1 and v3.
    SipState(std::uint64_t k0, std::uint64_t k1)
        : v_{k0 ^ 0x736f6d6570736575ULL, k1 ^ 0x646f72616e646f6dULL ^ 0xee,
             k0 ^ 0x6c7967656e657261ULL, k1 ^ 0x7465646279746573ULL} {}

    // The word goes into v3 before the rounds and into v0 after them; swapping these steps gives a
    // different hash.
    void absorb(std::uint64_t word, int rounds) {
        v_[3] ^= word;
        for (int i = 0; i < rounds; ++i) round();
        v_[0] ^= word;
    }

    // The second half continues from the state left by the first, so finish is meant to be called
    // once per state.
    std::array<std::uint64_t, 2> finish(int rounds) {
        v_[2] ^= 0xee;
        for (int i = 0; i < rounds; ++i) round();
        const std::uint64_t first = v_[0] ^ v_[1] ^ v_[2] ^ v_[3];
        v_[1] ^= 0xdd;
        for (int i = 0; i < rounds; ++i) round();
        return {first, v_[0] ^ v_[1] ^ v_[2] ^ v_[3]};
    }

  private:
    void round() {
        auto& [v0, v1, v2, v3] = v_;
        v0 += v1;
        v1 = std::rotl(v1, 13) ^ v0;
        v0 = std::rotl(v0, 32);
        v2 += v3;
        v3 = std::rotl(v3, 16) ^ v2;
        v0 += v3;
        v3 = std::rotl(v3, 21) ^ v0;
        v2 += v1;
        v1 = std::rotl(v1, 17) ^ v2;
        v2 = std::rotl(v2, 32);
    }

    std::array<std::uint64_t, 4> v_;
};

std::uint64_t little_endian_u64(std::string_view bytes) {
    std::uint64_t value = 0;
    // `i-- > 0` walks from the last byte down to index 0 without unsigned wrap. An empty view
    // gives 0, and fewer than 8 bytes fill only the low bytes.
    for (std::size_t i = bytes.size(); i-- > 0;) {
        value = (value << 8) | static_cast<unsigned char>(bytes[i]);
    }
    return value;
}

}  // namespace

KeyHash hash_asset_key(std::string_view key, std::uint64_t hash_key) {
    constexpr int compression_rounds = 1;
    constexpr int finalisation_rounds = 3;
    SipState state(0, hash_key);
    // The key's size rounded down to a multiple of 8: a 13-byte key gives 8, and the last 5 bytes
    // go into the final word.
    const std::size_t whole = key.size() - key.size() % 8;
    for (std::size_t at = 0; at < whole; at += 8) {
        state.absorb(little_endian_u64(key.substr(at, 8)), compression_rounds);
    }
    // The last word: the remaining bytes, and the length's low byte at the top.
    const std::uint64_t last = little_endian_u64(key.substr(whole)) |
                               (static_cast<std::uint64_t>(key.size() & 0xff) << 56);
    state.absorb(last, compression_rounds);
    const auto [first, second] = state.finish(finalisation_rounds);
    return KeyHash{static_cast<std::uint32_t>(first >> 32), static_cast<std::uint32_t>(first),
                   static_cast<std::uint32_t>(second)};
}

}  // namespace caseloom::shell
