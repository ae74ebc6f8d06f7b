#pragma once
// What the fuzz targets share: the input as text, splitting it into parts, and the check that
// ends the run when a property fails.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <utility>

namespace caseloom::fuzz {

inline std::string_view as_text(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// The text before the first `separator` and the text after it (all of it and nothing when it
// holds none).
inline std::pair<std::string_view, std::string_view> split_once(std::string_view text,
                                                                char separator) {
    const std::size_t at = text.find(separator);
    if (at == std::string_view::npos) return {text, {}};
    return {text.substr(0, at), text.substr(at + 1)};
}

// A property that must hold: the fuzzer reports the input that breaks it as a crash.
inline void require(bool holds) {
    if (!holds) std::abort();
}

}  // namespace caseloom::fuzz
