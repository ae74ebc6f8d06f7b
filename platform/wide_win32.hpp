#pragma once
// UTF-8 text and the UTF-16 of the Windows API, converted in the Windows sources only.
#include <string>
#include <string_view>

namespace caseloom::platform {

// `text` as UTF-16; ill-formed UTF-8 becomes U+FFFD.
std::wstring to_wide(std::string_view text);

// `wide` as UTF-8; unpaired surrogates become U+FFFD.
std::string from_wide(std::wstring_view wide);

// `path` as the wide calls take it at any length: an absolute drive or UNC path of 248 characters
// or more (the limit of a folder's path, below a file's 260) in its "\\?\" form, made full first
// since that form is taken literally (no "/", "." or ".."); any other path as it is.
std::wstring long_form(const std::wstring& path);

// Whether `wide` is well-formed UTF-16 (no unpaired surrogate).
bool is_valid_utf16(std::wstring_view wide);

// `wide` in the generalised UTF-8 that keeps unpaired surrogates as three-byte sequences: the
// raw form of a value that is no text.
std::string wide_bytes(std::wstring_view wide);

}  // namespace caseloom::platform
