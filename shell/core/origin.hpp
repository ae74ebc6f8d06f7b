#pragma once
// The origin from which the shell serves the embedded page. The window registers its scheme
// handler for it, the asset server strips it from request addresses, and the grant check treats
// calls from it as local.
#include <string_view>

namespace caseloom::shell {

inline constexpr std::string_view embedded_origin = "caseloom://localhost";

// True for the embedded origin itself and for any address of a page served under it.
constexpr bool is_embedded_origin(std::string_view origin) {
    if (!origin.starts_with(embedded_origin)) return false;
    const std::string_view rest = origin.substr(embedded_origin.size());
    return rest.empty() || rest.front() == '/';
}

}  // namespace caseloom::shell
