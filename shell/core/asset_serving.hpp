#pragma once
// How one request of the web view on the shell's own scheme becomes a response from the
// embedded assets. Pure logic: the window's scheme handler only carries the result over.
#include "shell/core/assets.hpp"
#include "shell/core/origin.hpp"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace caseloom::shell {

struct AssetResponse {
    int status = 200;
    std::string content_type;
    // Headers besides the content type.
    std::vector<std::pair<std::string, std::string>> headers;
    std::vector<std::uint8_t> body;
};

// `address` is the request's full address as the web view reports it; `origin` is the page's
// origin on the shell's scheme. Query and fragment are ignored; a path that names no asset gets
// the page shell "index.html"; only when even that is missing does it answer status 500.
AssetResponse serve_asset(const PageAssets& assets, std::string_view address,
                          std::string_view origin = embedded_origin);

}  // namespace caseloom::shell
