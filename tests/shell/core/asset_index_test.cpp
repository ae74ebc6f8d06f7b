// The asset table's key hash: our SipHash-1-3 gives what OpenSSL's gives, byte for byte.
#include "shell/core/asset_index.hpp"

#include <openssl/core_names.h>
#include <openssl/evp.h>

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <random>

namespace caseloom {
namespace {

// OpenSSL's SipHash (128-bit output, c = 1, d = 3) with keys 0 and `hash_key`, split as the
// asset index splits it.
shell::KeyHash openssl_key_hash(std::string_view key, std::uint64_t hash_key) {
    // SipHash reads its 16-byte key as two little-endian words. The first stays zero and the
    // second holds hash_key; for 0x0123456789abcdef, mac_key[8] is 0xef and mac_key[15] is 0x01.
    std::array<unsigned char, 16> mac_key{};
    for (int i = 0; i < 8; ++i) mac_key[8 + i] = static_cast<unsigned char>(hash_key >> (8 * i));
    // These set a 16-byte output with 1 compression round and 3 finalisation rounds.
    unsigned int output_size = 16;
    unsigned int c_rounds = 1;
    unsigned int d_rounds = 3;
    const OSSL_PARAM params[] = {
        OSSL_PARAM_construct_uint(OSSL_MAC_PARAM_SIZE, &output_size),
        OSSL_PARAM_construct_uint(OSSL_MAC_PARAM_C_ROUNDS, &c_rounds),
        OSSL_PARAM_construct_uint(OSSL_MAC_PARAM_D_ROUNDS, &d_rounds),
        OSSL_PARAM_construct_end(),
    };
    // If the fetch fails, the context stays null and `done` is false, so the test fails instead of
    // dereferencing null.
    const std::unique_ptr<EVP_MAC, decltype(&EVP_MAC_free)> mac(
        EVP_MAC_fetch(nullptr, "SIPHASH", nullptr), EVP_MAC_free);
    const std::unique_ptr<EVP_MAC_CTX, decltype(&EVP_MAC_CTX_free)> context(
        mac ? EVP_MAC_CTX_new(mac.get()) : nullptr, EVP_MAC_CTX_free);
    std::array<unsigned char, 16> digest{};
    std::size_t written = 0;
    // The && chain runs each step only after the one before it succeeded.
    const bool done =
        context && EVP_MAC_init(context.get(), mac_key.data(), mac_key.size(), params) &&
        EVP_MAC_update(context.get(), reinterpret_cast<const unsigned char*>(key.data()),
                       key.size()) &&
        EVP_MAC_final(context.get(), digest.data(), &written, digest.size());
    EXPECT_TRUE(done && written == digest.size());
    // The lambda reads 8 digest bytes from `at` as a little-endian number, going from byte at+7
    // down to at+0 and shifting each in below the ones already read.
    const auto half = [&](std::size_t at) {
        std::uint64_t value = 0;
        for (std::size_t i = 8; i-- > 0;) value = (value << 8) | digest[at + i];
        return value;
    };
    // g takes the upper 32 bits of the first half, f1 the lower 32 bits of the first half, and f2
    // the lower 32 bits of the second half; the upper 32 bits of the second half are not used.
    return {static_cast<std::uint32_t>(half(0) >> 32), static_cast<std::uint32_t>(half(0)),
            static_cast<std::uint32_t>(half(8))};
}

void expect_same_hash(std::string_view key, std::uint64_t hash_key) {
    const shell::KeyHash ours = shell::hash_asset_key(key, hash_key);
    const shell::KeyHash theirs = openssl_key_hash(key, hash_key);
    EXPECT_EQ(ours.g, theirs.g) << key.size() << " bytes, key " << hash_key;
    EXPECT_EQ(ours.f1, theirs.f1) << key.size() << " bytes, key " << hash_key;
    EXPECT_EQ(ours.f2, theirs.f2) << key.size() << " bytes, key " << hash_key;
}

TEST(AssetKeyHash, EqualsOpenSslsSipHashOnFixedKeys) {
    // The explicit length of 5 keeps the embedded NUL, which a C-string constructor would cut off.
    const std::string with_nul("/a\0b/", 5);
    for (const std::string_view key :
         {std::string_view(""), std::string_view("/"), std::string_view("/index.html/"),
          std::string_view("/assets/index-4f3a.js/"), std::string_view("/1234567/"),
          std::string_view("/12345678/"), std::string_view("/\xc3\xa4\xff\x80/"),
          std::string_view(with_nul)}) {
        // The hash keys are zero, one, a mixed pattern and all ones.
        for (const std::uint64_t hash_key : {0ULL, 1ULL, 0x0123456789abcdefULL, ~0ULL}) {
            expect_same_hash(key, hash_key);
        }
    }
}

TEST(AssetKeyHash, EqualsOpenSslsSipHashOnRandomKeysOfEveryLength) {
    // A fixed seed makes every run draw the same keys, so a failure repeats.
    std::mt19937_64 random(20261216);
    std::uniform_int_distribution<int> byte(0, 255);
    for (int round = 0; round < 40; ++round) {
        // The step is 1 + length/40, so every length from 0 to 40 is tried, then lengths in
        // growing steps up to 300.
        for (std::size_t length = 0; length <= 300; length += 1 + length / 40) {
            std::string key(length, '\0');
            for (char& c : key) c = static_cast<char>(byte(random));
            // Each case takes a fresh 64-bit hash key from the same generator.
            expect_same_hash(key, random());
        }
    }
}

}  // namespace
}  // namespace caseloom
