#pragma once
// The texts that cross the bridge between the page's script and the shell: a call as the page
// posts it, the answer as the shell replies, an event as the shell delivers it.
#include "platform/result.hpp"
#include "shell/call.hpp"

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace caseloom::shell::gtk {

// A key made new at each start, baked into the bridge script: calls that lack it are dropped.
std::string new_bridge_key();

// The bridge script with `key` in it.
std::string bridge_script(std::string_view key);

struct BridgeMessage {
    std::string key;
    std::string name;
    Payload payload;  // the JSON arguments, or the raw bytes
};

// Reads {"key", "name", "args"} or {"key", "name", "bytes": <Base64>}; missing "args" is null.
// Fails naming what is wrong: text that is not JSON (the parser's message; a lone surrogate
// escape is one), nesting beyond the bound of json::read, no key, no command name, …
result<BridgeMessage> parse_bridge_message(std::string_view text);

// The answer to a call that could not be read: a rejection naming why.
Answer unreadable_call_answer(std::string_view why);

// {"ok":true|false,"value":<the answer's JSON>}
std::string reply_text(const Answer& answer);

// The script that runs the page's callback `handler` with {event, id, payload}.
std::string event_delivery_script(std::uint32_t handler, std::string_view event,
                                  std::uint32_t event_id, std::string_view payload_json);

}  // namespace caseloom::shell::gtk
