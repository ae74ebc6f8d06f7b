/*
 * Tracks web process deaths by their time and maps termination reasons to phrases.
 */
#include "shell/gtk/web_process_deaths.hpp"

namespace caseloom::shell::gtk {

WebProcessDeaths::Response WebProcessDeaths::on_death(Clock::time_point now) {
    // Deaths at 0 s and 9 s end the program, while deaths at 0 s and 10 s reload; the first death
    // always reloads.
    const bool again_soon = last_ && now - *last_ < too_soon;
    last_ = now;
    return again_soon ? Response::end_program : Response::reload;
}

std::string_view termination_text(WebKitWebProcessTerminationReason reason) {
    switch (reason) {
        case WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT:
            return "ran out of memory";
        case WEBKIT_WEB_PROCESS_TERMINATED_BY_API:
            return "was ended by the program";
        case WEBKIT_WEB_PROCESS_CRASHED:
            break;
    }
    return "crashed";
}

}  // namespace caseloom::shell::gtk
