// The bridge's reading of a posted call: any text is a message or a reason, never a crash;
// a rejected call's reason goes back to the page.
#include "fuzz_input.hpp"
#include "shell/window/bridge_message.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace caseloom;
    using shell::window::UnroutedCall;
    const auto message = shell::window::read_page_call(
        "caseloom://localhost/index.html", fuzz::as_text(data, size), "0123");  // the seeds' key
    if (!message) {
        fuzz::require(!message.error().why.empty());
        if (message.error().fate == UnroutedCall::Fate::rejected)
            static_cast<void>(shell::window::reply_text(
                shell::window::unreadable_call_answer(message.error().why)));
    }
    return 0;
}
