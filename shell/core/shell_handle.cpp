#include "shell/core/shell_handle.hpp"
#include "shell/core/ascii.hpp"

#include "shell/core/json_text.hpp"

#include <algorithm>

namespace caseloom::shell {

bool is_valid_event_name(std::string_view name) {
    return !name.empty() && std::ranges::all_of(name, [](char c) {
        return ascii::is_alnum(c) || c == '-' || c == '/' || c == ':' || c == '_';
    });
}

void ShellHandle::emit(std::string_view event, std::string_view text) const noexcept {
    if (!sink_ || !is_valid_event_name(event)) return;
    try {
        sink_->deliver(event, json::quote(text));
    } catch (...) {
        // Best effort by contract: a failed send changes nothing for the sender.
    }
}

}  // namespace caseloom::shell
