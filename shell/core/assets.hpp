#pragma once
// The embedded page assets: a read-only table of Brotli-compressed files keyed by path, generated
// when the program is built.
#include "shell/core/asset_index.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace caseloom::shell {

struct AssetEntry {
    std::string_view key;                 // "/" + the file's path, "/" between folders
    std::span<const std::uint8_t> value;  // one Brotli stream; identical files share it
    std::size_t size = 0;                 // the file's uncompressed length, for the buffer
};

struct AssetTable {
    std::uint64_t hash_key;
    std::span<const DisplacementPair> displacements;
    std::span<const AssetEntry> entries;  // in slot order
    // "'sha256-<Base64 of the uncompressed file's SHA-256>'" of each ".js" asset, by key order;
    // for a content-security policy, which this program does not configure.
    std::span<const std::string_view> script_hashes;
};

// The stored entry of exactly `key`, or null.
const AssetEntry* find_asset(const AssetTable& table, std::string_view key);

// The decompressed bytes of `key`, or nothing when the key is absent or its value does not
// decompress. Each call decompresses anew into a buffer of its own, reserved at the entry's
// recorded length so that it never grows on the way.
std::optional<std::vector<std::uint8_t>> lookup_asset(const AssetTable& table,
                                                      std::string_view key);

// The table key of a relative or absolute path: rooted, split at "/" and "\", empty and "."
// components dropped, ".." kept, no trailing "/" unless the key is "/" alone.
std::string asset_key(std::string_view path);

// The context's page assets; the table itself stays where the build put it.
class PageAssets {
  public:
    explicit PageAssets(const AssetTable& table) : table_(&table) {}

    std::optional<std::vector<std::uint8_t>> get(std::string_view key) const {
        return lookup_asset(*table_, key);
    }
    const AssetTable& table() const { return *table_; }

  private:
    const AssetTable* table_;
};

}  // namespace caseloom::shell
