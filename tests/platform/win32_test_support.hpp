#pragma once
// Helpers of the Win32 platform tests: the system's own text for an error code, whether we run
// under Wine, and this test program's folder.
#include <windows.h>

#include <filesystem>
#include <string>

namespace caseloom::testing {

// FormatMessageW's text for `code` as UTF-8, exactly as the system gives it (line break kept).
inline std::string system_message(DWORD code) {
    wchar_t buffer[512] = {};
    const DWORD length =
        ::FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code,
                         0, buffer, 512, nullptr);
    std::string text(length * 3 + 1, '\0');
    text.resize(::WideCharToMultiByte(CP_UTF8, 0, buffer, static_cast<int>(length), text.data(),
                                      static_cast<int>(text.size()), nullptr, nullptr));
    return text;
}

// Wine's ntdll names its version; Windows' has no such export.
inline bool under_wine() {
    return ::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
}

inline std::filesystem::path program_folder() {
    wchar_t path[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    return std::filesystem::path(path).parent_path();
}

}  // namespace caseloom::testing
