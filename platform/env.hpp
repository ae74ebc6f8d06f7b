#pragma once
// Environment variables: missing, not valid text, and set (possibly empty) are three answers.
#include <optional>
#include <string>

namespace caseloom::platform {

struct EnvValue {
    enum class State { missing, not_text, text } state;
    std::string value;  // the text when `text`; the raw bytes when `not_text`; empty when missing
};

EnvValue read_env(const char* name);

// The value when it is set and valid text (UTF-8), else nothing: missing and invalid count alike.
std::optional<std::string> env_text(const char* name);

// Whether a `not_text` value may hold unpaired surrogates in generalised UTF-8 (Windows, whose
// values are UTF-16), rather than raw bytes only (POSIX).
bool not_text_holds_surrogates();

}  // namespace caseloom::platform
