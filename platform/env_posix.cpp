/*
 * Reads variables through getenv, copying the bytes and classing them as text only when they are
 * valid UTF-8; other bytes come back raw as not_text.
 */
#include "platform/env.hpp"

#include "platform/utf8.hpp"

#include <cstdlib>

namespace caseloom::platform {

EnvValue read_env(const char* name) {
    const char* raw = std::getenv(name);
    if (raw == nullptr) return {EnvValue::State::missing, {}};
    std::string value(raw);
    const auto state =
        platform::is_valid_utf8(value) ? EnvValue::State::text : EnvValue::State::not_text;
    return {state, std::move(value)};
}

std::optional<std::string> env_text(const char* name) {
    EnvValue value = read_env(name);
    if (value.state != EnvValue::State::text) return std::nullopt;
    return std::move(value.value);
}

// POSIX values are plain bytes, so not_text never holds surrogates.
bool not_text_holds_surrogates() {
    return false;
}

}  // namespace caseloom::platform
