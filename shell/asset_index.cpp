/*
 * Hashes an asset key with the crypto library's SipHash MAC. It builds a 16-byte MAC key whose low
 * half is zero and whose high half is `hash_key`, asks for a 16-byte digest with 1 compression
 * round and 3 finalisation rounds, and splits the digest into the three 32-bit numbers of KeyHash.
 * The algorithm object is fetched once and kept for the program's life, while each call makes its
 * own context. Every failure comes back as error text in the result.
 */
#include "shell/asset_index.hpp"
#include "platform/result.hpp"

#include "platform/handle.hpp"

#include <openssl/core_names.h>
#include <openssl/evp.h>

#include <array>

namespace caseloom::shell {
namespace {

using MacAlgorithm = platform::Handle<EVP_MAC*, EVP_MAC_free>;
using MacContext = platform::Handle<EVP_MAC_CTX*, EVP_MAC_CTX_free>;

EVP_MAC* siphash() {
    // A function-local static is initialised once, even when threads race. If the fetch yields
    // null it stays null, and every later call reports that SipHash is missing.
    static const MacAlgorithm mac(EVP_MAC_fetch(nullptr, "SIPHASH", nullptr));
    return mac.get();
}

std::uint64_t little_endian_u64(const unsigned char* bytes) {
    std::uint64_t value = 0;
    // The byte at the lowest address becomes the least significant: bytes 01 00 00 00 00 00 00 00
    // give 1.
    for (int i = 7; i >= 0; --i) value = (value << 8) | bytes[i];
    return value;
}

}  // namespace

result<KeyHash> hash_asset_key(std::string_view key, std::uint64_t hash_key) {
    std::array<unsigned char, 16> mac_key{};  // k0 = 0, k1 = hash_key, little-endian
    // Byte i of the upper half is the i-th lowest byte of hash_key, so hash_key 0x0102 puts 0x02
    // at mac_key[8] and 0x01 at mac_key[9].
    for (int i = 0; i < 8; ++i) mac_key[8 + i] = static_cast<unsigned char>(hash_key >> (8 * i));

    unsigned int output_size = 16;
    unsigned int c_rounds = 1;
    unsigned int d_rounds = 3;
    // Each OSSL_PARAM points at these locals, so they must stay alive until EVP_MAC_init has read
    // them.
    const OSSL_PARAM params[] = {
        OSSL_PARAM_construct_uint(OSSL_MAC_PARAM_SIZE, &output_size),
        OSSL_PARAM_construct_uint(OSSL_MAC_PARAM_C_ROUNDS, &c_rounds),
        OSSL_PARAM_construct_uint(OSSL_MAC_PARAM_D_ROUNDS, &d_rounds),
        OSSL_PARAM_construct_end(),
    };
    EVP_MAC* const mac = siphash();
    if (!mac) return std::unexpected(std::string("the crypto library offers no SipHash"));
    const MacContext context(EVP_MAC_CTX_new(mac));
    std::array<unsigned char, 16> digest{};
    std::size_t written = 0;
    // A digest shorter than 16 bytes is also a failure, because both halves are read below.
    if (!context || !EVP_MAC_init(context.get(), mac_key.data(), mac_key.size(), params) ||
        !EVP_MAC_update(context.get(), reinterpret_cast<const unsigned char*>(key.data()),
                        key.size()) ||
        !EVP_MAC_final(context.get(), digest.data(), &written, digest.size()) ||
        written != digest.size()) {
        return std::unexpected(std::string("SipHash of an asset key failed"));
    }
    const std::uint64_t first = little_endian_u64(digest.data());
    const std::uint64_t second = little_endian_u64(digest.data() + 8);
    // The upper 32 bits of the second half are never used.
    return KeyHash{static_cast<std::uint32_t>(first >> 32), static_cast<std::uint32_t>(first),
                   static_cast<std::uint32_t>(second)};
}

}  // namespace caseloom::shell
