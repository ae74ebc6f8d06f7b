// The embedded asset table and serve_asset: lookups, fallbacks, content types, and the build's
// compression and script hashes checked against the files themselves.
#include "shell/assets.hpp"
#include "platform/handle.hpp"
#include "platform/utf8.hpp"
#include "shell/asset_serving.hpp"
#include "src/context/context_data.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace caseloom::testing {
const shell::AssetTable& fixture_page_table();
const shell::AssetTable& fixture_table_without_index();
}  // namespace caseloom::testing

namespace caseloom {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

const fs::path fixtures = CASELOOM_CONTEXT_FIXTURES;
const fs::path page_folder = CASELOOM_PAGE_FOLDER;

Bytes read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::string text(const Bytes& bytes) {
    return {bytes.begin(), bytes.end()};
}

std::string header(const shell::AssetResponse& response, std::string_view name) {
    for (const auto& [key, value] : response.headers) {
        if (key == name) return value;
    }
    return "(absent)";
}

class ServeAsset : public ::testing::Test {
  protected:
    const shell::PageAssets assets{testing::fixture_page_table()};
    shell::AssetResponse serve(std::string_view address) {
        return shell::serve_asset(assets, address);
    }
};

TEST_F(ServeAsset, AnswersEachAddressWithTheRightFileAndType) {
    const Bytes shell_page = read_file(fixtures / "page/index.html");
    struct Case {
        std::string address;
        fs::path file;  // relative to the fixture page
        std::string type;
    };
    const Case cases[] = {
        {"caseloom://localhost", "index.html", "text/html"},
        {"caseloom://localhost/", "index.html", "text/html"},
        {"caseloom://localhost/index.html?x=1#top", "index.html", "text/html"},
        {"caseloom://localhost/ZTL%20Icon.png", "ZTL Icon.png", "image/png"},
        {"caseloom://localhost/ZTL Icon.png", "ZTL Icon.png", "image/png"},
        {"caseloom://localhost/app.js/", "app.js", "text/javascript"},
        {"caseloom://localhost/chunks/b.js?v=2", "chunks/b.js", "text/javascript"},
        {"caseloom://localhost//chunks/./b.js", "chunks/b.js", "text/javascript"},
        {"caseloom://localhost/chunks%2Fb.js", "chunks/b.js", "text/javascript"},
        {"caseloom://localhost/guide", "guide.html", "text/html"},
        {"caseloom://localhost/nested", "nested/index.html", "text/html"},
        {"caseloom://localhost/nested/", "nested/index.html", "text/html"},
        {"caseloom://localhost/about", "index.html", "text/html"},
        {"caseloom://localhost/missing.css", "index.html", "text/html"},
        {"caseloom://localhost/missing.js#x", "index.html", "text/html"},
        {"caseloom://localhost/%zz", "index.html", "text/html"},
        {"https://example.com/app.js", "index.html", "text/html"},  // another origin: no path
        {"caseloom://localhost/version.json", "version.json", "application/json"},
        {"caseloom://localhost/styles/site.css", "styles/site.css", "text/css"},
        {"caseloom://localhost/logo.svg", "logo.svg", "image/svg+xml"},
        {"caseloom://localhost/notes.txt", "notes.txt", "text/plain"},
        {"caseloom://localhost/fonts/tiny.woff2", "fonts/tiny.woff2", "font/woff2"},
    };
    for (const auto& c : cases) {
        const auto response = serve(c.address);
        EXPECT_EQ(response.status, 200) << c.address;
        EXPECT_EQ(response.content_type, c.type) << c.address;
        EXPECT_EQ(response.body, read_file(fixtures / "page" / c.file)) << c.address;
        EXPECT_EQ(header(response, "Access-Control-Allow-Origin"), "caseloom://localhost")
            << c.address;
        EXPECT_EQ(response.headers.size(), 1u) << c.address;
    }
}

TEST_F(ServeAsset, SendsHtmlWithInvalidUtf8Replaced) {
    const auto response = serve("caseloom://localhost/broken.html");
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.content_type, "text/html");
    EXPECT_EQ(text(response.body), "<p>caf\xc3\xa9 \xEF\xBF\xBD\xEF\xBF\xBD end</p>\n");
}

TEST(ServeAssetWithoutPageShell, AnswersStatus500NamingThePath) {
    const shell::PageAssets assets(testing::fixture_table_without_index());
    struct Case {
        std::string address;
        std::string body;
    };
    const Case cases[] = {
        {"caseloom://localhost/missing.css", "asset not found: missing.css"},
        {"caseloom://localhost/ZTL%20Icon.png?x#y", "asset not found: ZTL Icon.png"},
        {"caseloom://localhost/", "asset not found: index.html"},
    };
    for (const auto& c : cases) {
        const auto response = shell::serve_asset(assets, c.address);
        EXPECT_EQ(response.status, 500) << c.address;
        EXPECT_EQ(response.content_type, "text/plain") << c.address;
        EXPECT_EQ(text(response.body), c.body) << c.address;
        EXPECT_EQ(header(response, "Access-Control-Allow-Origin"), "caseloom://localhost");
    }
    EXPECT_EQ(shell::serve_asset(assets, "caseloom://localhost/about").status, 200);
}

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

TEST(LookupAsset, MatchesKeysExactly) {
    const auto& table = testing::fixture_page_table();
    EXPECT_TRUE(shell::lookup_asset(table, "/app.js"));
    for (const char* key : {"app.js", "/app.js/", "/APP.JS", "/app.j", "/app.jsx", "", "/"}) {
        EXPECT_FALSE(shell::lookup_asset(table, key)) << key;
    }
}

TEST(LookupAsset, TreatsAStreamThatDoesNotDecompressAsAbsent) {
    static constexpr std::uint8_t garbage[] = {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x01};
    const Bytes good_stream(testing::fixture_page_table().entries.front().value.begin(),
                            testing::fixture_page_table().entries.front().value.end());
    const Bytes truncated(good_stream.begin(), good_stream.end() - 1);
    Bytes trailing = good_stream;
    trailing.push_back(0);
    // One slot, one pair: every key hashes to the slot, so only the key comparison decides.
    static constexpr shell::DisplacementPair pairs[] = {{0, 0}};
    for (const Bytes& value :
         {Bytes(std::begin(garbage), std::end(garbage)), truncated, trailing}) {
        const shell::AssetEntry entries[] = {{"/index.html", value}};
        const shell::AssetTable table{7, pairs, entries, {}};
        EXPECT_FALSE(shell::lookup_asset(table, "/index.html"));
        EXPECT_EQ(shell::serve_asset(shell::PageAssets(table), "caseloom://localhost/").status,
                  500);
    }
    const shell::AssetEntry entries[] = {{"/index.html", good_stream}};
    EXPECT_TRUE(shell::lookup_asset(shell::AssetTable{7, pairs, entries, {}}, "/index.html"));
}

// Every file of `folder`, by key in byte order.
std::vector<std::pair<std::string, fs::path>> files_by_key(const fs::path& folder) {
    std::vector<std::pair<std::string, fs::path>> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file()) {
            files.emplace_back("/" + fs::relative(entry.path(), folder).generic_string(),
                               entry.path());
        }
    }
    std::ranges::sort(files);
    return files;
}

void expect_table_holds_folder(const shell::AssetTable& table, const fs::path& folder) {
    const auto files = files_by_key(folder);
    ASSERT_EQ(table.entries.size(), files.size()) << folder;
    for (const auto& [key, path] : files) {
        const auto bytes = shell::lookup_asset(table, key);
        ASSERT_TRUE(bytes) << key;
        EXPECT_EQ(*bytes, read_file(path)) << key;
    }
}

TEST(AssetTable, HoldsEveryFileOfThePageFolderUnchanged) {
    expect_table_holds_folder(context::generated::page_asset_table(), page_folder);
    expect_table_holds_folder(testing::fixture_page_table(), fixtures / "page");
}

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
    const std::string command =
        "openssl dgst -sha256 -binary '" + file.string() + "' | openssl base64 -A";
    const platform::Handle<FILE*, pclose> pipe(popen(command.c_str(), "r"));
    std::string out;
    std::array<char, 256> chunk;
    while (const std::size_t n = std::fread(chunk.data(), 1, chunk.size(), pipe.get()))
        out.append(chunk.data(), n);
    return "'sha256-" + out + "'";
}

void expect_script_hashes(const shell::AssetTable& table, const fs::path& folder) {
    std::vector<std::string> expected;
    for (const auto& [key, path] : files_by_key(folder)) {
        if (key.ends_with(".js")) expected.push_back(independent_script_hash(path));
    }
    const std::vector<std::string> hashes(table.script_hashes.begin(), table.script_hashes.end());
    EXPECT_EQ(hashes, expected) << folder;
    for (const auto& hash : hashes) EXPECT_EQ(hash.size(), 53u) << hash;
}

TEST(ScriptHashes, AreTheSha256OfEachScriptInKeyOrder) {
    expect_script_hashes(testing::fixture_page_table(), fixtures / "page");
    expect_script_hashes(context::generated::page_asset_table(), page_folder);
}

TEST(ValidUtf8, ReplacesEachMaximalIllFormedSubpart) {
    const std::string r = "\xEF\xBF\xBD";
    const std::pair<std::string, std::string> cases[] = {
        {"plain", "plain"},
        {"caf\xc3\xa9", "caf\xc3\xa9"},
        {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
        {"a\xF0\x9F\x98", "a" + r},   // truncated four-byte sequence: one
        {"\xED\xA0\x80", r + r + r},  // a surrogate: each byte
        {"\xC0\xAF", r + r},          // overlong
        {"\xE2\x82x", r + "x"},
        {"\xFF", r},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(platform::to_valid_utf8(in), out);
}

}  // namespace
}  // namespace caseloom
