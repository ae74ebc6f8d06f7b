#pragma once
// The content type of a served asset: by the body's leading signature, then by the path's
// extension.
#include <cstdint>
#include <span>
#include <string_view>

namespace caseloom::shell {

// `path` is the requested path, which may differ from the asset served (a fallback page).
// ".svg" paths skip the signature test; everything unrecognised is "text/html".
std::string_view content_type_of(std::span<const std::uint8_t> body, std::string_view path);

}  // namespace caseloom::shell
