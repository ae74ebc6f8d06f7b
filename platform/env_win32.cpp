/*
 * Reads variables as UTF-16 through GetEnvironmentVariableW, growing the buffer until the value
 * fits, then gives valid UTF-16 as UTF-8 text and any other value as not_text in the form
 * wide_bytes gives.
 */
#include "platform/env.hpp"

#include "platform/wide_win32.hpp"

#include <windows.h>

namespace caseloom::platform {

EnvValue read_env(const char* name) {
    const std::wstring wide_name = to_wide(name);
    std::wstring value(128, L'\0');
    for (;;) {
        ::SetLastError(ERROR_SUCCESS);
        const DWORD length = ::GetEnvironmentVariableW(wide_name.c_str(), value.data(),
                                                       static_cast<DWORD>(value.size()));
        if (length == 0 && ::GetLastError() == ERROR_ENVVAR_NOT_FOUND)
            return {EnvValue::State::missing, {}};
        if (length < value.size()) {  // the value and its terminator fitted
            value.resize(length);
            break;
        }
        // E.g. a 300-character value in the 128 buffer reports 301; the next call fits and returns
        // 300.
        value.resize(length);  // the size asked for, terminator included
    }
    if (!is_valid_utf16(value)) return {EnvValue::State::not_text, wide_bytes(value)};
    return {EnvValue::State::text, from_wide(value)};
}

std::optional<std::string> env_text(const char* name) {
    EnvValue value = read_env(name);
    if (value.state != EnvValue::State::text) return std::nullopt;
    return std::move(value.value);
}

bool not_text_holds_surrogates() {
    return true;
}

}  // namespace caseloom::platform
