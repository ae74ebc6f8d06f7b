// serve_asset on the fixture pages: fallbacks, content types, headers and the answer without a
// page shell.
#include "shell/core/asset_serving.hpp"
#include "asset_fixtures.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace caseloom {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using testing::fixtures;
using testing::read_file;

// Copies the body into a string so that it compares with text literals.
std::string text(const Bytes& bytes) {
    return {bytes.begin(), bytes.end()};
}

// Returns the first header with exactly this name. "(absent)" shows up in the failure message when
// the header is missing.
std::string header(const shell::AssetResponse& response, std::string_view name) {
    for (const auto& [key, value] : response.headers) {
        if (key == name) return value;
    }
    return "(absent)";
}

// All tests of the fixture share one PageAssets over the fixture table; serve only passes the
// address on.
class ServeAsset : public ::testing::Test {
  protected:
    const shell::PageAssets assets{testing::fixture_page_table()};
    shell::AssetResponse serve(std::string_view address) {
        return shell::serve_asset(assets, address);
    }
};

// The cases show the routing rules. A missing path or a trailing slash is accepted. Query and
// fragment are dropped. Percent escapes, %2F among them, are decoded, and a raw space passes.
// Doubled slashes and "." are folded. "/guide" finds guide.html and "/nested" finds
// nested/index.html. Unknown paths, the bad escape "%zz" and another origin all get the shell page
// with status 200. The type follows the served file's extension.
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
        // The body must equal the fixture file byte for byte.
        EXPECT_EQ(response.body, read_file(fixtures / "page" / c.file)) << c.address;
        EXPECT_EQ(header(response, "Access-Control-Allow-Origin"), "caseloom://localhost")
            << c.address;
        // The origin header is the only header sent.
        EXPECT_EQ(response.headers.size(), 1u) << c.address;
    }
}

// The valid "é" is kept, and each of two invalid stretches becomes U+FFFD, which is EF BF BD in
// UTF-8.
TEST_F(ServeAsset, SendsHtmlWithInvalidUtf8Replaced) {
    const auto response = serve("caseloom://localhost/broken.html");
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.content_type, "text/html");
    EXPECT_EQ(text(response.body), "<p>caf\xc3\xa9 \xEF\xBF\xBD\xEF\xBF\xBD end</p>\n");
}

// With no index.html in the table, a missing path answers 500 as text/plain. The message names the
// decoded path without query or fragment, and the root names index.html. A path the table does
// hold still gets 200.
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
        // The origin header is sent with errors too, not only with files.
        EXPECT_EQ(header(response, "Access-Control-Allow-Origin"), "caseloom://localhost");
    }
    EXPECT_EQ(shell::serve_asset(assets, "caseloom://localhost/about").status, 200);
}

}  // namespace
}  // namespace caseloom
