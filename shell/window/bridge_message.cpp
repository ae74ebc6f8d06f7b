/*
 * Builds and reads the text that crosses the bridge between pages and the shell. A key from
 * `new_bridge_key` and the channel expression are put into the bridge script. `read_page_call`
 * checks each posted message's origin and key before taking its name and payload, and sorts
 * failures into dropped (no reply) and rejected (answered). The remaining functions format the
 * reply object and the script that calls a page's event handler.
 */
#include "shell/window/bridge_message.hpp"

#include "shell/core/ascii.hpp"
#include "shell/core/base64.hpp"
#include "shell/core/json_read.hpp"
#include "shell/core/json_text.hpp"
#include "shell/core/origin.hpp"

#include <random>

namespace caseloom::shell::window {

namespace scripts {
extern const std::string_view bridge_js;
}

namespace {

void replace_placeholder(std::string& text, std::string_view placeholder, std::string_view value) {
    text.replace(text.find(placeholder), placeholder.size(), value);
}

}  // namespace

std::string new_bridge_key() {
    std::random_device source;  // the kernel's random source
    std::string key;
    // Eight words of eight nibbles each give 64 lower-case hex digits, with the low nibble of each
    // word first.
    for (int i = 0; i < 8; ++i) {
        auto word = source();
        for (int nibble = 0; nibble < 8; ++nibble, word >>= 4)
            key.push_back(ascii::lower_hex_digits[word & 0xF]);
    }
    return key;
}

std::string bridge_script(std::string_view key, std::string_view channel) {
    std::string text(scripts::bridge_js);
    // Each placeholder is replaced at its first occurrence only.
    replace_placeholder(text, "__CASELOOM_IPC_KEY__", key);
    replace_placeholder(text, "__CASELOOM_IPC_CHANNEL__", channel);
    return text;
}

std::expected<BridgeMessage, UnroutedCall> read_page_call(std::string_view page_uri,
                                                          std::string_view text,
                                                          std::string_view key) {
    const auto dropped = [](std::string why) {
        return std::unexpected(UnroutedCall{UnroutedCall::Fate::dropped, std::move(why)});
    };
    const auto rejected = [](std::string why) {
        return std::unexpected(UnroutedCall{UnroutedCall::Fate::rejected, std::move(why)});
    };
    // The origin is checked before parsing, so text from another page is dropped without a reply.
    if (!is_embedded_origin(page_uri)) return dropped("from a page other than the embedded page");
    auto read = json::read(text);
    if (!read) return rejected("not JSON text: " + read.error());
    nlohmann::json& message = *read;
    if (!message.is_object()) return rejected("not a JSON object");
    // The key first: a script without it learns nothing more.
    const auto given_key = message.find("key");
    // A missing, non-string or different key is dropped rather than rejected, so the page gets no
    // answer.
    if (given_key == message.end() || !given_key->is_string() || *given_key != key)
        return dropped("without the bridge's key");
    const auto name = message.find("name");
    if (name == message.end() || !name->is_string()) return rejected("no command name");
    BridgeMessage out{name->get<std::string>(), nlohmann::json()};
    // "bytes" wins over "args" when both are present. With neither, the payload stays a null JSON
    // value.
    if (const auto bytes = message.find("bytes"); bytes != message.end()) {
        if (!bytes->is_string()) return rejected("bytes that are not Base64 text");
        out.payload = decode_base64(bytes->get_ref<const std::string&>());
    } else if (const auto args = message.find("args"); args != message.end()) {
        out.payload = std::move(*args);
    }
    return out;
}

Answer unreadable_call_answer(std::string_view why) {
    return {Answer::Kind::reject,
            json::quote("the shell could not read the call: " + std::string(why))};
}

std::string reply_text(const Answer& answer) {
    std::string text =
        answer.kind == Answer::Kind::resolve ? R"({"ok":true,"value":)" : R"({"ok":false,"value":)";
    // The value text is inserted raw, so it must already be JSON. For example, a resolve with "5"
    // gives {"ok":true,"value":5}.
    text.append(answer.json_text).push_back('}');
    return text;
}

std::string event_delivery_script(std::uint32_t handler, std::string_view event,
                                  std::uint32_t event_id, std::string_view payload_json) {
    std::string text = "window.__CASELOOM_IPC_EVENT__(" + std::to_string(handler) + ",{\"event\":";
    // The event name is quoted as a JSON string, while `payload_json` is inserted raw and must
    // already be JSON.
    json::append_string(text, event);
    text.append(",\"id\":").append(std::to_string(event_id)).append(",\"payload\":");
    text.append(payload_json).append("})");
    return text;
}

}  // namespace caseloom::shell::window
