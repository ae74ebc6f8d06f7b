// The embedded asset table: lookups, and the build's compression and script hashes checked
// against the files themselves.
#include "shell/core/assets.hpp"
#include "asset_fixtures.hpp"
#include "platform/handle.hpp"
#include "shell/core/asset_serving.hpp"
#include "tests/support/asset_table_checks.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <iterator>

namespace caseloom {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using testing::fixtures;
using testing::read_file;

// asset_key roots and folds paths: "//" and "." go, "\\" becomes "/", a trailing "/" is dropped,
// but ".." stays, and every empty form becomes "/".
TEST(AssetKey, RootsAndNormalisesPaths) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"index.html", "/index.html"},
        {"/index.html", "/index.html"},
        {"_app//immutable/./x.js", "/_app/immutable/x.js"},
        {"a\\b\\c.css", "/a/b/c.css"},
        {"a/../b", "/a/../b"},
        {"nested/", "/nested"},
        {"", "/"},
        {"/", "/"},
        {"./", "/"},
    };
    for (const auto& [path, key] : cases) EXPECT_EQ(shell::asset_key(path), key) << path;
}

// Only the exact stored key "/app.js" is found. Case, trailing slash, missing root and near-miss
// names all fail.
TEST(LookupAsset, MatchesKeysExactly) {
    const auto& table = testing::fixture_page_table();
    EXPECT_TRUE(shell::lookup_asset(table, "/app.js"));
    for (const char* key : {"app.js", "/app.js/", "/APP.JS", "/app.j", "/app.jsx", "", "/"}) {
        EXPECT_FALSE(shell::lookup_asset(table, key)) << key;
    }
}

// Garbage, a stream cut by one byte and a stream with one extra byte all read as absent, and the
// shell page then gives 500. The unchanged stream in the same one-slot table is found, so the
// index is not the cause.
TEST(LookupAsset, TreatsAStreamThatDoesNotDecompressAsAbsent) {
    static constexpr std::uint8_t garbage[] = {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x01};
    const shell::AssetEntry& good = testing::fixture_page_table().entries.front();
    const Bytes good_stream(good.value.begin(), good.value.end());
    const Bytes truncated(good_stream.begin(), good_stream.end() - 1);
    Bytes trailing = good_stream;
    trailing.push_back(0);
    // One slot, one pair: every key hashes to the slot, so only the key comparison decides.
    static constexpr shell::DisplacementPair pairs[] = {{0, 0}};
    for (const Bytes& value :
         {Bytes(std::begin(garbage), std::end(garbage)), truncated, trailing}) {
        // The entry reuses the good entry's size, so only its stream is under test.
        const shell::AssetEntry entries[] = {{"/index.html", value, good.size}};
        const shell::AssetTable table{7, pairs, entries, {}};
        EXPECT_FALSE(shell::lookup_asset(table, "/index.html"));
        EXPECT_EQ(shell::serve_asset(shell::PageAssets(table), "caseloom://localhost/").status,
                  500);
    }
    const shell::AssetEntry entries[] = {{"/index.html", good_stream, good.size}};
    EXPECT_TRUE(shell::lookup_asset(shell::AssetTable{7, pairs, entries, {}}, "/index.html"));
}

// The shared helper demands one entry per file in the fixture folder, with the same bytes and the
// recorded length.
TEST(AssetTable, HoldsEveryFileOfThePageFolderUnchangedWithItsLength) {
    testing::expect_table_holds_folder(testing::fixture_page_table(), fixtures / "page");
}

// Files with equal content share a single stored stream; app.js and copy.js point at the same
// bytes, and chunks/b.js does not.
TEST(AssetTable, SharesTheBytesOfIdenticalFiles) {
    const auto& table = testing::fixture_page_table();
    const auto value = [&](std::string_view key) {
        return std::ranges::find(table.entries, key, &shell::AssetEntry::key)->value.data();
    };
    EXPECT_EQ(value("/app.js"), value("/copy.js"));
    EXPECT_NE(value("/app.js"), value("/chunks/b.js"));
}

// The fixture table's script hashes must be the SHA-256 of each ".js" file, in byte order of their
// keys.
TEST(ScriptHashes, AreTheSha256OfEachScriptInKeyOrder) {
    testing::expect_script_hashes(testing::fixture_page_table(), fixtures / "page");
}

}  // namespace
}  // namespace caseloom
