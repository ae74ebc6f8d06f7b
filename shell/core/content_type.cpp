/*
 * Picks a served asset's content type in two stages: content_type_of first asks sniffed_type,
 * which checks fixed leading bytes for images, PDF and fonts and then tries looks_like_html, and
 * only when nothing is recognised falls back to type_by_extension. Both the extension table and a
 * path without a dot default to "text/html". Nothing is shared between calls; the tables are
 * constant.
 */
#include "shell/core/content_type.hpp"

#include "shell/core/ascii.hpp"

#include <algorithm>
#include <array>
#include <optional>

namespace caseloom::shell {
namespace {

using namespace std::string_view_literals;

// Compares the signature's chars as unsigned bytes, so signatures holding bytes above 0x7F match
// whether or not char is signed; a body shorter than the signature never matches.
bool starts_with(std::span<const std::uint8_t> body, std::string_view signature) {
    return body.size() >= signature.size() &&
           std::equal(signature.begin(), signature.end(), body.begin(),
                      [](char s, std::uint8_t b) { return static_cast<std::uint8_t>(s) == b; });
}

char upper(std::uint8_t byte) {
    return ascii::to_upper(static_cast<char>(byte));
}

// An HTML document: after white space, one of these tags (any case), then a blank or ">".
bool looks_like_html(std::span<const std::uint8_t> body) {
    static constexpr std::array tags = {
        "<!DOCTYPE HTML"sv,
        "<HTML"sv,
        "<HEAD"sv,
        "<SCRIPT"sv,
        "<IFRAME"sv,
        "<H1"sv,
        "<DIV"sv,
        "<FONT"sv,
        "<TABLE"sv,
        "<A"sv,
        "<STYLE"sv,
        "<TITLE"sv,
        "<B"sv,
        "<BODY"sv,
        "<BR"sv,
        "<P"sv,
        "<!--"sv,
    };
    // Skips leading space, tab, newline, carriage return and form feed; an empty or all-blank body
    // leaves rest empty, which no tag can match.
    const auto text = std::ranges::find_if_not(body, [](std::uint8_t b) {
        return b == ' ' || b == '\t' || b == '\n' || b == '\r' || b == '\f';
    });
    const std::span<const std::uint8_t> rest(text, body.end());
    return std::ranges::any_of(tags, [&](std::string_view tag) {
        // A tag needs at least one byte after it, so a body ending exactly at "<html" is not HTML.
        // That byte must be a space or ">", so "<ABBR" does not count as "<A", and "<html"
        // followed by a tab does not count either.
        if (rest.size() <= tag.size()) return false;
        for (std::size_t i = 0; i < tag.size(); ++i) {
            // Only the body byte is folded to upper case; the tags are already upper case, so
            // "<Html " matches "<HTML".
            if (upper(rest[i]) != tag[i]) return false;
        }
        const std::uint8_t after = rest[tag.size()];
        return after == ' ' || after == '>';
    });
}

std::optional<std::string_view> sniffed_type(std::span<const std::uint8_t> body) {
    if (starts_with(body, "\x89PNG\r\n\x1A\n"sv)) return "image/png";
    if (starts_with(body, "\xFF\xD8\xFF"sv)) return "image/jpeg";
    if (starts_with(body, "GIF87a"sv) || starts_with(body, "GIF89a"sv)) return "image/gif";
    // WebP needs "RIFF" at offset 0 and "WEBP" at offset 8; the size check keeps subspan(8) in
    // bounds for short bodies.
    if (starts_with(body, "RIFF"sv) && body.size() >= 12 &&
        starts_with(body.subspan(8), "WEBP"sv)) {
        return "image/webp";
    }
    if (starts_with(body, "%PDF-"sv)) return "application/pdf";
    if (starts_with(body, "wOFF"sv)) return "font/woff";
    if (starts_with(body, "wOF2"sv)) return "font/woff2";
    // The binary signatures are tried first, so a body matching one of them is never reported as
    // text/html.
    if (looks_like_html(body)) return "text/html";
    return std::nullopt;
}

std::string_view type_by_extension(std::string_view path) {
    // The extension is whatever follows the last dot anywhere in the path and is compared
    // case-sensitively: "app.min.js" gives "js", "v1.2/page" gives "2/page" and so "text/html",
    // and "LOGO.CSS" also falls through to "text/html".
    const std::size_t dot = path.rfind('.');
    if (dot == std::string_view::npos) return "text/html";
    const std::string_view extension = path.substr(dot + 1);
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 16> types = {{
        {"css", "text/css"},
        {"less", "text/css"},
        {"sass", "text/css"},
        {"styl", "text/css"},
        {"csv", "text/csv"},
        {"html", "text/html"},
        {"ico", "image/vnd.microsoft.icon"},
        {"js", "text/javascript"},
        {"mjs", "text/javascript"},
        {"json", "application/json"},
        {"jsonld", "application/ld+json"},
        {"mp4", "video/mp4"},
        {"bin", "application/octet-stream"},
        {"rtf", "application/rtf"},
        {"svg", "image/svg+xml"},
        {"txt", "text/plain"},
    }};
    const auto found =
        std::ranges::find(types, extension, &std::pair<std::string_view, std::string_view>::first);
    return found == types.end() ? "text/html" : found->second;
}

}  // namespace

std::string_view content_type_of(std::span<const std::uint8_t> body, std::string_view path) {
    // Without this skip, an SVG body that opens with an HTML-like tag such as "<!-- " would be
    // sniffed as text/html.
    if (!path.ends_with(".svg")) {
        if (const auto sniffed = sniffed_type(body)) return *sniffed;
    }
    return type_by_extension(path);
}

}  // namespace caseloom::shell
