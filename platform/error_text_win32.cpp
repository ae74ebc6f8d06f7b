/*
 * Turns Windows error codes into the system's message from FormatMessageW, converted to UTF-8 and
 * followed by the code; error_codes of other categories keep their own message.
 */
#include "platform/error_text.hpp"

#include "platform/handle.hpp"
#include "platform/wide_win32.hpp"

#include <windows.h>

namespace caseloom::platform {
namespace {

using LocalText = Handle<wchar_t*, ::LocalFree>;

}  // namespace

std::string os_error_text(int code) {
    LocalText text;
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, static_cast<DWORD>(code), 0, reinterpret_cast<wchar_t*>(text.put()), 0, nullptr);
    const std::string suffix = " (os error " + std::to_string(code) + ")";
    // If formatting fails, the text still names the code and the formatting error, so no code is
    // left without a text.
    if (length == 0) {
        const DWORD format_error = ::GetLastError();
        return "OS Error " + std::to_string(code) + " (FormatMessageW() returned error " +
               std::to_string(format_error) + ")" + suffix;
    }
    std::wstring_view message(text.get(), length);
    // The system's texts end in a line break.
    while (!message.empty() && (message.back() == L'\r' || message.back() == L'\n' ||
                                message.back() == L' ' || message.back() == L'\t'))
        message.remove_suffix(1);
    return from_wide(message) + suffix;
}

std::string os_error_text(const std::error_code& error) {
    // Only system-category codes are Windows error codes; others, such as generic errno values,
    // use their category's message.
    if (error.category() == std::system_category()) return os_error_text(error.value());
    return error.message();
}

std::string last_os_error_text() {
    return os_error_text(static_cast<int>(::GetLastError()));
}

}  // namespace caseloom::platform
