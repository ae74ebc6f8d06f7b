#include "src/commands/user_paths.hpp"

#include "platform/env.hpp"
#include "platform/utf8.hpp"
#include "shell/core/ascii.hpp"
#include "shell/core/json_text.hpp"

#include <optional>

namespace caseloom {
namespace {

// The code of an unpaired surrogate in the generalised UTF-8 of a Windows value (ED A0..BF
// 80..BF), or nothing.
std::optional<unsigned> surrogate_at(std::string_view bytes) {
    if (bytes.size() < 3) return std::nullopt;
    const auto lead = static_cast<unsigned char>(bytes[0]);
    const auto second = static_cast<unsigned char>(bytes[1]);
    const auto third = static_cast<unsigned char>(bytes[2]);
    if (lead != 0xED || second < 0xA0 || second > 0xBF || (third & 0xC0) != 0x80)
        return std::nullopt;
    return 0xD000u | ((second & 0x3Fu) << 6) | (third & 0x3Fu);
}

// A value that is not valid text, shown between double quotation marks: the valid characters
// escaped as in the program's JSON strings, DEL and the C1 controls as \u00xx too, an unpaired
// surrogate of a Windows value as \u{d800}, every other byte as \xHH.
std::string quoted_for_display(std::string_view bytes) {
    std::string out = "\"";
    while (!bytes.empty()) {
        std::size_t run = 0;
        while (run < bytes.size()) {
            const platform::DecodedCodePoint decoded = platform::decode_code_point(bytes, run);
            if (!decoded.well_formed) break;
            run += decoded.length;
        }
        if (run > 0) {
            const std::string quoted = shell::json::quote_escaping_controls(bytes.substr(0, run));
            out.append(quoted, 1, quoted.size() - 2);
            bytes.remove_prefix(run);
            continue;
        }
        if (const auto surrogate =
                platform::not_text_holds_surrogates() ? surrogate_at(bytes) : std::nullopt) {
            out += "\\u{";
            for (int shift = 12; shift >= 0; shift -= 4)
                out += shell::ascii::lower_hex_digits[(*surrogate >> shift) & 0xF];
            out += '}';
            bytes.remove_prefix(3);
            continue;
        }
        const auto byte = static_cast<unsigned char>(bytes.front());
        out += "\\x";
        out += shell::ascii::upper_hex_digits[byte >> 4];
        out += shell::ascii::upper_hex_digits[byte & 0xF];
        bytes.remove_prefix(1);
    }
    out += '"';
    return out;
}

}  // namespace

result<std::string> get_os_username() {
    platform::EnvValue name = platform::read_env("USERNAME");
    switch (name.state) {
        case platform::EnvValue::State::text:
            return std::move(name.value);
        case platform::EnvValue::State::missing:
            return std::unexpected("Failed to get USERNAME: environment variable not found");
        case platform::EnvValue::State::not_text:
            break;
    }
    return std::unexpected("Failed to get USERNAME: environment variable was not valid unicode: " +
                           quoted_for_display(name.value));
}

std::string get_home_dir_path() {
    return platform::env_text("HOME").value_or("/Users/username");
}

std::string get_user_profile_path() {
    return platform::env_text("USERPROFILE").value_or("C:\\Users\\username");
}

}  // namespace caseloom
