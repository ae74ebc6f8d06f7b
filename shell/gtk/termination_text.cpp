/*
 * Maps WebKit's termination reason to the short phrase reported for a dead web process; a crash,
 * or any reason not listed, reads "crashed".
 */
#include "shell/gtk/termination_text.hpp"

namespace caseloom::shell::gtk {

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
