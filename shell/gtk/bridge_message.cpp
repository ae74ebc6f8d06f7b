#include "shell/gtk/bridge_message.hpp"
#include "platform/result.hpp"

#include "shell/json_read.hpp"
#include "shell/json_text.hpp"
#include "shell/services/glib_handle.hpp"

#include <glib.h>

#include <array>
#include <random>

namespace caseloom::shell::gtk {

namespace scripts {
extern const std::string_view bridge_js;
}

std::string new_bridge_key() {
    std::random_device source;  // the kernel's random source
    static constexpr char hex[] = "0123456789abcdef";
    std::string key;
    for (int i = 0; i < 8; ++i) {
        auto word = source();
        for (int nibble = 0; nibble < 8; ++nibble, word >>= 4) key.push_back(hex[word & 0xF]);
    }
    return key;
}

std::string bridge_script(std::string_view key) {
    std::string text(scripts::bridge_js);
    constexpr std::string_view placeholder = "__CASELOOM_IPC_KEY__";
    text.replace(text.find(placeholder), placeholder.size(), key);
    return text;
}

result<BridgeMessage> parse_bridge_message(std::string_view text) {
    auto read = json::read(text);
    if (!read) return std::unexpected("not JSON text: " + read.error());
    nlohmann::json& message = *read;
    if (!message.is_object()) return std::unexpected(std::string("not a JSON object"));
    const auto key = message.find("key");
    const auto name = message.find("name");
    if (key == message.end() || !key->is_string()) return std::unexpected("no key");
    if (name == message.end() || !name->is_string()) return std::unexpected("no command name");
    BridgeMessage out{key->get<std::string>(), name->get<std::string>(), nlohmann::json()};
    if (const auto bytes = message.find("bytes"); bytes != message.end()) {
        if (!bytes->is_string()) return std::unexpected("bytes that are not Base64 text");
        gsize length = 0;
        const services::GMemoryPtr<guchar> data(
            g_base64_decode(bytes->get_ref<const std::string&>().c_str(), &length));
        out.payload = Bytes(data.get(), data.get() + length);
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
    text.append(answer.json_text).push_back('}');
    return text;
}

std::string event_delivery_script(std::uint32_t handler, std::string_view event,
                                  std::uint32_t event_id, std::string_view payload_json) {
    std::string text = "window.__CASELOOM_IPC_EVENT__(" + std::to_string(handler) + ",{\"event\":";
    json::append_string(text, event);
    text.append(",\"id\":").append(std::to_string(event_id)).append(",\"payload\":");
    text.append(payload_json).append("})");
    return text;
}

}  // namespace caseloom::shell::gtk
