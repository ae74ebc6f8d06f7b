/*
 * Builds and reads the texts of the page bridge: a random key is baked into the bridge script, and
 * replies and events are written back as JSON or script text. read_page_call screens each posted
 * call by page origin and by that key before parsing it fully. A call that fails before the key is
 * confirmed is dropped and gets no answer; one that fails afterwards is rejected.
 */
#include "shell/gtk/bridge_message.hpp"
#include "platform/result.hpp"

#include "shell/json_read.hpp"
#include "shell/json_text.hpp"
#include "shell/origin.hpp"
#include "shell/services/glib_handle.hpp"

#include <glib.h>

#include <array>
#include <optional>
#include <random>

namespace caseloom::shell::gtk {

namespace scripts {
extern const std::string_view bridge_js;
}

std::string new_bridge_key() {
    std::random_device source;  // the kernel's random source
    static constexpr char hex[] = "0123456789abcdef";
    std::string key;
    // Eight draws of eight hex digits each, low nibble first, give a 64-character key.
    for (int i = 0; i < 8; ++i) {
        auto word = source();
        for (int nibble = 0; nibble < 8; ++nibble, word >>= 4) key.push_back(hex[word & 0xF]);
    }
    return key;
}

std::string bridge_script(std::string_view key) {
    std::string text(scripts::bridge_js);
    constexpr std::string_view placeholder = "__CASELOOM_IPC_KEY__";
    // Only the first occurrence of the placeholder is replaced.
    text.replace(text.find(placeholder), placeholder.size(), key);
    return text;
}

namespace {

// Reads a message only as far as its top-level "key" member, which the bridge script writes
// first: text that is no JSON object, or breaks off before such a member, carries no key.
class KeyScan : public nlohmann::json_sax<nlohmann::json> {
  public:
    std::optional<std::string> found;

    bool null() override { return value(); }
    bool boolean(bool) override { return value(); }
    bool number_integer(number_integer_t) override { return value(); }
    bool number_unsigned(number_unsigned_t) override { return value(); }
    bool number_float(number_float_t, const string_t&) override { return value(); }
    bool string(string_t& text) override {
        if (depth_ == 1 && at_key_) {
            // Parsing stops at the first top-level "key" whose value is a string, so a later
            // duplicate is never seen. A non-string value clears at_key_, and the scan goes on.
            found = std::move(text);
            return false;  // found: nothing more is read
        }
        return value();
    }
    bool binary(binary_t&) override { return value(); }
    bool start_object(std::size_t) override { return enter(); }
    bool key(string_t& name) override {
        // A "key" inside a nested object is at depth 2 and is ignored.
        at_key_ = depth_ == 1 && name == "key";
        return true;
    }
    bool end_object() override { return leave(); }
    // A top-level array stops the scan with no key, like a top-level scalar does in value().
    bool start_array(std::size_t) override { return depth_ > 0 && enter(); }
    bool end_array() override { return leave(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        return false;
    }

  private:
    bool value() {
        at_key_ = false;
        return depth_ > 0;  // a lone value is no object
    }
    bool enter() {
        at_key_ = false;
        ++depth_;
        return true;
    }
    bool leave() {
        --depth_;
        // Closing the outermost object brings depth_ to 0 and ends the scan, so text after it is
        // not read.
        return depth_ > 0;
    }
    std::size_t depth_ = 0;
    bool at_key_ = false;
};

bool carries_key(std::string_view text, std::string_view key) {
    KeyScan scan;
    // The final false turns off strict mode, so trailing text after the object is no error here.
    // The callbacks' false returns end the parse early.
    nlohmann::json::sax_parse(text, &scan, nlohmann::json::input_format_t::json, false);
    // An unset found never equals the key, so text without a top-level string "key" is dropped.
    return scan.found == key;
}

}  // namespace

std::expected<BridgeMessage, UnroutedCall> read_page_call(std::string_view page_uri,
                                                          std::string_view text,
                                                          std::string_view key) {
    const auto dropped = [](std::string why) {
        return std::unexpected(UnroutedCall{UnroutedCall::Fate::dropped, std::move(why)});
    };
    const auto rejected = [](std::string why) {
        return std::unexpected(UnroutedCall{UnroutedCall::Fate::rejected, std::move(why)});
    };
    if (!is_embedded_origin(page_uri)) return dropped("from a page other than the embedded page");
    // The key first, whatever else the text holds: a script without it learns nothing more.
    if (!carries_key(text, key)) return dropped("without the bridge's key");
    auto read = json::read(text);
    if (!read) return rejected("not JSON text: " + read.error());
    nlohmann::json& message = *read;
    const auto name = message.find("name");
    if (name == message.end() || !name->is_string()) return rejected("no command name");
    BridgeMessage out{name->get<std::string>(), nlohmann::json()};
    // "bytes" wins over "args" when both are present; with neither, the payload stays JSON null.
    if (const auto bytes = message.find("bytes"); bytes != message.end()) {
        if (!bytes->is_string()) return rejected("bytes that are not Base64 text");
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
    // Handler 3, event "ready", id 7 and the JSON string "x" as payload give
    // window.__CASELOOM_IPC_EVENT__(3,{"event":"ready","id":7,"payload":"x"}). Only the event name
    // is quoted here.
    std::string text = "window.__CASELOOM_IPC_EVENT__(" + std::to_string(handler) + ",{\"event\":";
    json::append_string(text, event);
    text.append(",\"id\":").append(std::to_string(event_id)).append(",\"payload\":");
    text.append(payload_json).append("})");
    return text;
}

}  // namespace caseloom::shell::gtk
