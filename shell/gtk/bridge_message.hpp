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
    std::string name;
    Payload payload;  // the JSON arguments, or the raw bytes
};

// Why a page's message is not routed. A call from another page, or without the bridge's key
// (whatever else it holds, JSON or not), is dropped unanswered (`why` completes "dropped a call
// …"). A call of the embedded page that carries the key but cannot be read (a lone surrogate
// escape, nesting beyond the bound of json::read, no command name, …) is rejected with
// unreadable_call_answer(why).
struct UnroutedCall {
    enum class Fate { dropped, rejected };
    Fate fate;
    std::string why;
};

// Reads the call `text` that the page at `page_uri` posted: {"key", "name", "args"} or
// {"key", "name", "bytes": <Base64>}, missing "args" being null. Only pages of the embedded origin
// are answered, in whichever window (the grants decide what each window may call), and only
// calls that carry `key`.
std::expected<BridgeMessage, UnroutedCall> read_page_call(std::string_view page_uri,
                                                          std::string_view text,
                                                          std::string_view key);

// The answer to a call that could not be read: a rejection naming why.
Answer unreadable_call_answer(std::string_view why);

// {"ok":true|false,"value":<the answer's JSON>}
std::string reply_text(const Answer& answer);

// The script that runs the page's callback `handler` with {event, id, payload}.
std::string event_delivery_script(std::uint32_t handler, std::string_view event,
                                  std::uint32_t event_id, std::string_view payload_json);

}  // namespace caseloom::shell::gtk
