#pragma once
// Test helper: paths as the platform takes them (UTF-8 text) and as std::filesystem paths for the
// tests' own file calls. With mingw a std::string becomes a path through the ANSI code page, so
// the conversion goes through char8_t both ways.
#include <filesystem>
#include <string>

namespace caseloom::testing {

inline std::string utf8_text(const std::filesystem::path& path) {
    const auto bytes = path.u8string();
    return {bytes.begin(), bytes.end()};
}

inline std::filesystem::path utf8_path(const std::string& text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

}  // namespace caseloom::testing
