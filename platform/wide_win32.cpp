/*
 * Converts between UTF-8 and UTF-16 through the Windows code-page calls, checks UTF-16 for
 * unpaired surrogates, writes UTF-16 as UTF-8 by hand so that lone surrogates survive, and
 * rewrites long absolute paths into the prefixed form the wide file calls accept.
 */
#include "platform/wide_win32.hpp"

#include <windows.h>

namespace caseloom::platform {

std::wstring to_wide(std::string_view text) {
    if (text.empty()) return {};
    const int size = static_cast<int>(text.size());
    // The first call, with no buffer, only measures; the second fills a string of exactly that
    // many units, and a failed measure of 0 leaves the result empty.
    const int length = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), length);
    return wide;
}

std::string from_wide(std::wstring_view wide) {
    if (wide.empty()) return {};
    const int size = static_cast<int>(wide.size());
    const int length =
        ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<std::size_t>(length), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, text.data(), length, nullptr, nullptr);
    return text;
}

bool is_valid_utf16(std::wstring_view wide) {
    for (std::size_t i = 0; i < wide.size(); ++i) {
        const auto unit = static_cast<char16_t>(wide[i]);
        // A high surrogate followed by a low one is a pair and both units are skipped; any other
        // surrogate unit is unpaired.
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < wide.size() &&
            static_cast<char16_t>(wide[i + 1]) >= 0xDC00 &&
            static_cast<char16_t>(wide[i + 1]) <= 0xDFFF) {
            ++i;
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            return false;
        }
    }
    return true;
}

std::string wide_bytes(std::wstring_view wide) {
    std::string bytes;
    for (std::size_t i = 0; i < wide.size(); ++i) {
        char32_t point = static_cast<char16_t>(wide[i]);
        if (point >= 0xD800 && point <= 0xDBFF && i + 1 < wide.size()) {
            const char32_t low = static_cast<char16_t>(wide[i + 1]);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                // E.g. 0xD83D then 0xDE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600; an
                // unpaired surrogate keeps its own value and takes the three-byte branch.
                point = 0x10000 + ((point - 0xD800) << 10) + (low - 0xDC00);
                ++i;
            }
        }
        if (point < 0x80) {
            bytes += static_cast<char>(point);
        } else if (point < 0x800) {
            bytes += static_cast<char>(0xC0 | (point >> 6));
            bytes += static_cast<char>(0x80 | (point & 0x3F));
        } else if (point < 0x10000) {
            bytes += static_cast<char>(0xE0 | (point >> 12));
            bytes += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
            bytes += static_cast<char>(0x80 | (point & 0x3F));
        } else {
            bytes += static_cast<char>(0xF0 | (point >> 18));
            bytes += static_cast<char>(0x80 | ((point >> 12) & 0x3F));
            bytes += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
            bytes += static_cast<char>(0x80 | (point & 0x3F));
        }
    }
    return bytes;
}

std::wstring long_form(const std::wstring& path) {
    constexpr std::size_t limit = MAX_PATH - 12;
    if (path.size() < limit) return path;
    const auto separator = [](wchar_t c) { return c == L'\\' || c == L'/'; };
    const bool drive = path.size() >= 3 && ((path[0] | 0x20) >= L'a' && (path[0] | 0x20) <= L'z') &&
                       path[1] == L':' && separator(path[2]);
    // Two leading separators mean UNC unless the third character is '?' or '.', forms that are
    // left as they are.
    const bool unc = separator(path[0]) && separator(path[1]) &&
                     !(path.size() >= 3 && (path[2] == L'?' || path[2] == L'.'));
    if (!drive && !unc) return path;
    // With no buffer GetFullPathNameW returns the size including the terminator; the second call
    // returns the length without it, so the resize drops the trailing null.
    std::wstring full(::GetFullPathNameW(path.c_str(), 0, nullptr, nullptr), L'\0');
    if (full.empty()) return path;
    full.resize(
        ::GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr));
    // For UNC, the full path's two leading separators are dropped, so the server and share follow
    // the UNC prefix directly.
    return drive ? L"\\\\?\\" + full : L"\\\\?\\UNC\\" + full.substr(2);
}

}  // namespace caseloom::platform
