// The bridge's reading of a posted call: any text is a message or a reason, never a crash;
// the reason goes back to the page as a rejection.
#include "fuzz_input.hpp"
#include "shell/gtk/bridge_message.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace caseloom;
    const auto message = shell::gtk::parse_bridge_message(fuzz::as_text(data, size));
    if (!message) {
        fuzz::require(!message.error().empty());
        static_cast<void>(
            shell::gtk::reply_text(shell::gtk::unreadable_call_answer(message.error())));
    }
    return 0;
}
