// The application context as the configuration builds it, and the context thread's answer.
#include "src/context/app_context.hpp"
#include "platform/handle.hpp"
#include "src/context/context_data.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>

namespace caseloom {
namespace {

// Built once on first use and shared by every test in this file, so the context is not rebuilt for
// each check.
const shell::AppContext& context() {
    static const shell::AppContext built = context::build_app_context();
    return built;
}

TEST(AppContext, HoldsTheIdentityAndTheOneWindow) {
    const auto& settings = context().settings;
    EXPECT_EQ(settings.product_name, "Caseloom");
    EXPECT_EQ(settings.version, "0.1.0");
    EXPECT_EQ(settings.identifier, "com.caseloom.app");
    ASSERT_EQ(settings.windows.size(), 1u);
    const auto& window = settings.windows.front();
    EXPECT_EQ(window.label, "main");
    EXPECT_TRUE(window.create);
    EXPECT_EQ(window.content, "index.html");
    EXPECT_EQ(window.title, "Caseloom");
    // Compared as a pair so a failure shows width and height together: 700 by 675.
    EXPECT_EQ(std::pair(window.width, window.height), std::pair(700u, 675u));
    EXPECT_EQ(window.min_width, 500u);
    EXPECT_EQ(window.min_height, 450u);
    EXPECT_FALSE(window.max_width);
    EXPECT_FALSE(window.max_height);
    EXPECT_TRUE(window.centered);
    // Neither position is set, so where the window appears rests on centered alone.
    EXPECT_FALSE(window.x || window.y);
    // Everything else stays the shell's default.
    shell::WindowSettings defaults;
    EXPECT_EQ(window.resizable, defaults.resizable);
    EXPECT_EQ(window.decorations, defaults.decorations);
    EXPECT_EQ(window.drag_drop, defaults.drag_drop);
    EXPECT_EQ(window.encrypted_scheme, defaults.encrypted_scheme);
    EXPECT_FALSE(settings.security.content_security_policy);
    EXPECT_TRUE(settings.security.asset_headers.empty());
}

TEST(AppContext, HoldsPluginSettingsPackageAndBuildSettings) {
    const auto& settings = context().settings;
    ASSERT_EQ(settings.plugins.size(), 3u);
    EXPECT_EQ(settings.plugins.at("process"),
              nlohmann::json::parse(R"({"scope":{"allow":["**"]}})"));
    EXPECT_EQ(settings.plugins.at("fs"),
              nlohmann::json::parse(R"({"requireLiteralLeadingDot":false})"));
    EXPECT_EQ(settings.plugins.at("shell"), nlohmann::json::parse(R"({"open":".*"})"));

    const auto& package = context().package;
    EXPECT_EQ(package.name, "Caseloom");
    EXPECT_EQ(package.version, (shell::SemanticVersion{0, 1, 0, "", ""}));
    EXPECT_EQ(package.authors, "you");
    EXPECT_EQ(package.package_name, "caseloom");

    EXPECT_EQ(settings.build.dev_server_address.host, "localhost");
    EXPECT_EQ(settings.build.dev_server_address.port, std::optional<std::uint16_t>(1420));
    EXPECT_EQ(
        settings.packaging.bundle_icons,
        (std::vector<std::string>{"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png",
                                  "icons/icon.icns", "icons/icon.ico"}));
}

// The program icon's first (32-pixel) image as raw RGBA, decoded by ImageMagick.
std::vector<std::uint8_t> independently_decoded_icon() {
    // ImageMagick's convert reads image 0 of the .ico and writes 8-bit raw RGBA to standard
    // output; CASELOOM_SOURCE_DIR joins the command through string literal concatenation.
    const std::string command =
        "convert '" CASELOOM_SOURCE_DIR "/icons/icon.ico[0]' -depth 8 rgba:-";
    // The handle closes the pipe with pclose when the function returns.
    const platform::Handle<FILE*, pclose> pipe(popen(command.c_str(), "r"));
    std::vector<std::uint8_t> pixels;
    std::array<std::uint8_t, 4096> chunk;
    // Reads 4096-byte chunks until fread returns 0, appending only the n bytes each read filled.
    while (const std::size_t n = std::fread(chunk.data(), 1, chunk.size(), pipe.get())) {
        pixels.insert(pixels.end(), chunk.begin(), chunk.begin() + n);
    }
    return pixels;
}

TEST(DefaultWindowIcon, IsTheProgramIconsDecodedImageReferredToNotCopied) {
    const auto pixels = context().default_window_icon.rgba;
    // 4096 bytes is 32 × 32 pixels × 4 bytes of RGBA.
    ASSERT_EQ(pixels.size(), 4096u);
    EXPECT_EQ(std::vector<std::uint8_t>(pixels.begin(), pixels.end()),
              independently_decoded_icon());
    // A second build yields the same data address as the generated buffer, so the icon is referred
    // to, not copied into each context.
    EXPECT_EQ(pixels.data(), context::build_app_context().default_window_icon.rgba.data());
    EXPECT_EQ(pixels.data(), context::generated::window_icon_rgba().data());
}

TEST(PageAssets, ReferToTheGeneratedTable) {
    const auto& table = context().page_assets->table();
    // Same address, not only equal contents: the context uses the generated table itself.
    EXPECT_EQ(&table, &context::generated::page_asset_table());
    EXPECT_TRUE(context().page_assets->get("/index.html"));
    EXPECT_EQ(context::build_app_context().page_assets->table().entries.data(),
              table.entries.data());
}

TEST(ContextThreadBody, GivesTheBuiltContext) {
    const auto built = context::context_thread_body();
    EXPECT_EQ(built.settings.identifier, "com.caseloom.app");
    // 107 matches the count of allowed command names that ResolvedGrants checks name by name.
    EXPECT_EQ(built.grants.resolved.allowed.size(), 107u);
}

}  // namespace
}  // namespace caseloom
