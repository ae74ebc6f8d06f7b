// The USERNAME answer for any value the environment can hold (no NUL): valid text comes back
// unchanged; any other value's display form is valid UTF-8 between double quotation marks, holds
// no raw control character (U+0000–U+001F, U+007F–U+009F), and its escapes read back to the
// value's bytes exactly.
#include "fuzz_input.hpp"
#include "platform/utf8.hpp"
#include "shell/core/ascii.hpp"
#include "src/commands/user_paths.hpp"

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

namespace {

using namespace caseloom;

// The bytes that the display form's escapes stand for, or nothing when an escape is malformed.
std::optional<std::string> read_back(std::string_view shown) {
    std::string out;
    for (std::size_t at = 0; at < shown.size(); ++at) {
        if (shown[at] == '"') return std::nullopt;  // a quotation mark is always escaped
        if (shown[at] != '\\') {
            out.push_back(shown[at]);
            continue;
        }
        if (++at == shown.size()) return std::nullopt;
        const char kind = shown[at];
        const std::string_view simple = "\"\\btnfr";
        const std::string_view meaning = "\"\\\b\t\n\f\r";
        if (const auto found = simple.find(kind); found != std::string_view::npos) {
            out.push_back(meaning[found]);
            continue;
        }
        // \xHH: a byte; \u00HH: a control character, written as UTF-8.
        const std::size_t digits = kind == 'x' ? 2 : kind == 'u' ? 4 : 0;
        if (digits == 0 || at + digits >= shown.size()) return std::nullopt;
        unsigned value = 0;
        for (std::size_t i = 1; i <= digits; ++i) {
            const auto digit = shell::ascii::hex_value(shown[at + i]);
            if (!digit) return std::nullopt;
            value = value * 16 + static_cast<unsigned>(*digit);
        }
        at += digits;
        if (kind == 'x') {
            out.push_back(static_cast<char>(value));
        } else if (value < 0x80) {
            out.push_back(static_cast<char>(value));
        } else {
            if (value > 0x9F) return std::nullopt;
            out.push_back('\xc2');
            out.push_back(static_cast<char>(value));
        }
    }
    return out;
}

bool holds_raw_control(std::string_view text) {
    for (std::size_t at = 0; at < text.size(); ++at) {
        const auto byte = static_cast<unsigned char>(text[at]);
        if (byte < 0x20 || byte == 0x7F) return true;
        if (byte == 0xC2 && at + 1 < text.size() &&
            static_cast<unsigned char>(text[at + 1]) >= 0x80 &&
            static_cast<unsigned char>(text[at + 1]) <= 0x9F)
            return true;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string value(fuzz::split_once(fuzz::as_text(data, size), '\0').first);
    // putenv keeps our buffer where setenv would keep a copy of every value for ever; the entry
    // it replaces is freed only once the environment no longer points to it.
    static std::unique_ptr<std::string> entry;
    auto next = std::make_unique<std::string>("USERNAME=" + value);
    putenv(next->data());
    entry = std::move(next);
    const auto answer = get_os_username();
    if (platform::is_valid_utf8(value)) {
        fuzz::require(answer && *answer == value);
        return 0;
    }
    fuzz::require(!answer);
    constexpr std::string_view head =
        "Failed to get USERNAME: environment variable was not valid unicode: \"";
    const std::string& text = answer.error();
    fuzz::require(text.starts_with(head) && text.size() > head.size() && text.ends_with('"'));
    fuzz::require(platform::is_valid_utf8(text) && !holds_raw_control(text));
    const std::string_view shown =
        std::string_view(text).substr(head.size(), text.size() - head.size() - 1);
    fuzz::require(read_back(shown) == value);
    return 0;
}
