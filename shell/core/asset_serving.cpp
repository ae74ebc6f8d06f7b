#include "shell/core/asset_serving.hpp"

#include "platform/utf8.hpp"
#include "shell/core/ascii.hpp"
#include "shell/core/content_type.hpp"

#include <algorithm>
#include <optional>

namespace caseloom::shell {
namespace {

// Each "%" with two hexadecimal digits becomes their byte; any other "%" stays.
std::string percent_decode(std::string_view text) {
    std::string bytes;
    bytes.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool escape = text[i] == '%' && i + 2 < text.size();
        const auto high = escape ? ascii::hex_value(text[i + 1]) : std::nullopt;
        const auto low = high ? ascii::hex_value(text[i + 2]) : std::nullopt;
        if (low) {
            bytes.push_back(static_cast<char>(*high * 16 + *low));
            i += 2;
        } else {
            bytes.push_back(text[i]);
        }
    }
    return bytes;
}

// The request's path: query and fragment cut, the origin taken off (a foreign address has no
// path), one trailing "/" removed, percent-decoded, one leading "/" removed; "index.html" when
// nothing is left.
std::string request_path(std::string_view address, std::string_view origin) {
    address = {address.begin(), std::find_if(address.begin(), address.end(),
                                             [](char c) { return c == '?' || c == '#'; })};
    std::string_view path = address.starts_with(origin) ? address.substr(origin.size()) : "";
    if (path.ends_with('/')) path.remove_suffix(1);
    std::string decoded = platform::to_valid_utf8(percent_decode(path));
    if (decoded.empty()) return "index.html";
    if (decoded.front() == '/') decoded.erase(0, 1);
    return decoded;
}

std::vector<std::uint8_t> bytes_of(std::string_view text) {
    return {text.begin(), text.end()};
}

}  // namespace

AssetResponse serve_asset(const PageAssets& assets, std::string_view address,
                          std::string_view origin) {
    const std::string path = request_path(address, origin);
    // Each try's path is spelled out only when the tries before it have missed.
    const std::pair<std::string_view, std::string_view> tries[] = {
        {path, ""}, {path, ".html"}, {path, "/index.html"}, {"", "index.html"}};
    std::string asset_path;
    std::optional<std::vector<std::uint8_t>> body;
    for (const auto& [base, suffix] : tries) {
        asset_path.assign(base).append(suffix);
        body = assets.get(asset_key(asset_path));
        if (body) break;
    }

    AssetResponse response;
    response.headers.emplace_back("Access-Control-Allow-Origin", std::string(origin));
    if (!body) {
        response.status = 500;
        response.content_type = "text/plain";
        response.body = bytes_of("asset not found: " + path);
        return response;
    }
    if (asset_path.ends_with(".html")) {
        // Documents go out as text; a content-security policy would be inserted here.
        *body = bytes_of(platform::to_valid_utf8(
            std::string_view(reinterpret_cast<const char*>(body->data()), body->size())));
    }
    response.content_type = std::string(content_type_of(*body, path));
    response.body = std::move(*body);
    return response;
}

}  // namespace caseloom::shell
