// The embedded asset table: lookups, and the build's compression and script hashes checked
// against the files themselves.
#include "shell/assets.hpp"
#include "asset_fixtures.hpp"
#include "platform/handle.hpp"
#include "shell/asset_serving.hpp"
#include "src/context/context_data.hpp"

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
// The folder the build names as CASELOOM_PAGE_FOLDER; the build's own page table is checked
// against it file by file, next to the fixture table and its folder.
const fs::path page_folder = CASELOOM_PAGE_FOLDER;

// Keys are rooted with "/", backslashes become slashes, doubled slashes and "." segments fold away
// and a trailing slash is dropped, but ".." is kept as written; an empty path, "/" and "./" all
// give the key "/".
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

// Lookup takes the key exactly as given: no leading slash is added, no trailing slash is dropped,
// case is not folded and prefixes or longer names do not match, so "" and "/" are absent too.
TEST(LookupAsset, MatchesKeysExactly) {
    const auto& table = testing::fixture_page_table();
    EXPECT_TRUE(shell::lookup_asset(table, "/app.js"));
    for (const char* key : {"app.js", "/app.js/", "/APP.JS", "/app.j", "/app.jsx", "", "/"}) {
        EXPECT_FALSE(shell::lookup_asset(table, key)) << key;
    }
}

// Each bad stream has to read as absent, and the shell page then answers 500: random bytes, the
// good stream one byte short, and the good stream with one byte added. The same one-slot table
// with the intact stream is found, so the failures come from the bytes alone.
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
        // Each entry keeps the good entry's recorded size, so only the stream differs from the
        // working case.
        const shell::AssetEntry entries[] = {{"/index.html", value, good.size}};
        const shell::AssetTable table{7, pairs, entries, {}};
        EXPECT_FALSE(shell::lookup_asset(table, "/index.html"));
        EXPECT_EQ(shell::serve_asset(shell::PageAssets(table), "caseloom://localhost/").status,
                  500);
    }
    const shell::AssetEntry entries[] = {{"/index.html", good_stream, good.size}};
    EXPECT_TRUE(shell::lookup_asset(shell::AssetTable{7, pairs, entries, {}}, "/index.html"));
}

// Every file of `folder`, by key in byte order.
std::vector<std::pair<std::string, fs::path>> files_by_key(const fs::path& folder) {
    std::vector<std::pair<std::string, fs::path>> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file()) {
            // The key is "/" plus the path below `folder` with forward slashes, which is the form
            // asset_key gives: folder/chunks/b.js becomes "/chunks/b.js".
            files.emplace_back("/" + fs::relative(entry.path(), folder).generic_string(),
                               entry.path());
        }
    }
    // Pairs sort by key first, in byte order of std::string; the keys are distinct, so the path
    // never decides.
    std::ranges::sort(files);
    return files;
}

// Equal counts together with a successful lookup of every file's key mean the table has no missing
// and no extra entries. Each file's bytes must come back unchanged, and the recorded size must
// equal the file's size.
void expect_table_holds_folder(const shell::AssetTable& table, const fs::path& folder) {
    const auto files = files_by_key(folder);
    // ASSERT leaves the helper on a count mismatch, so a wrong table does not also flood the log
    // with one failure per file.
    ASSERT_EQ(table.entries.size(), files.size()) << folder;
    for (const auto& [key, path] : files) {
        const auto bytes = shell::lookup_asset(table, key);
        ASSERT_TRUE(bytes) << key;
        EXPECT_EQ(*bytes, read_file(path)) << key;
        // The recorded length is what the buffer is reserved at.
        EXPECT_EQ(shell::find_asset(table, key)->size, fs::file_size(path)) << key;
        // Capacity equal to size shows that the buffer was reserved at exactly the recorded length
        // and never grew.
        EXPECT_EQ(bytes->capacity(), bytes->size()) << key;
    }
}

TEST(AssetTable, HoldsEveryFileOfThePageFolderUnchangedWithItsLength) {
    expect_table_holds_folder(context::generated::page_asset_table(), page_folder);
    expect_table_holds_folder(testing::fixture_page_table(), fixtures / "page");
}

// Identical files point at one stored stream, so the value pointers compare equal; a file with
// other content has its own stream.
TEST(AssetTable, SharesTheBytesOfIdenticalFiles) {
    const auto& table = testing::fixture_page_table();
    const auto value = [&](std::string_view key) {
        return std::ranges::find(table.entries, key, &shell::AssetEntry::key)->value.data();
    };
    EXPECT_EQ(value("/app.js"), value("/copy.js"));
    EXPECT_NE(value("/app.js"), value("/chunks/b.js"));
}

// "'sha256-" + Base64(SHA-256(file)) + "'", computed by the openssl command line tool.
std::string independent_script_hash(const fs::path& file) {
    // -binary passes the raw 32-byte digest to base64, and -A writes it on one line with no line
    // breaks.
    const std::string command =
        "openssl dgst -sha256 -binary '" + file.string() + "' | openssl base64 -A";
    // popen runs the command through the shell, and the Handle closes the pipe with pclose when it
    // leaves scope.
    const platform::Handle<FILE*, pclose> pipe(popen(command.c_str(), "r"));
    std::string out;
    std::array<char, 256> chunk;
    // The loop reads until fread returns 0 at the end of the output.
    while (const std::size_t n = std::fread(chunk.data(), 1, chunk.size(), pipe.get()))
        out.append(chunk.data(), n);
    return "'sha256-" + out + "'";
}

void expect_script_hashes(const shell::AssetTable& table, const fs::path& folder) {
    std::vector<std::string> expected;
    for (const auto& [key, path] : files_by_key(folder)) {
        // Only ".js" keys get a hash, and they are taken in the sorted key order, so the table's
        // list must match both the set and its order.
        if (key.ends_with(".js")) expected.push_back(independent_script_hash(path));
    }
    const std::vector<std::string> hashes(table.script_hashes.begin(), table.script_hashes.end());
    EXPECT_EQ(hashes, expected) << folder;
    // The length is 53: 8 for "'sha256-", 44 Base64 characters for a 32-byte digest and 1 for the
    // closing quote.
    for (const auto& hash : hashes) EXPECT_EQ(hash.size(), 53u) << hash;
}

TEST(ScriptHashes, AreTheSha256OfEachScriptInKeyOrder) {
    expect_script_hashes(testing::fixture_page_table(), fixtures / "page");
    expect_script_hashes(context::generated::page_asset_table(), page_folder);
}

}  // namespace
}  // namespace caseloom
