/*
 * Serves the process plug-in by ending or restarting the process through the host's functions.
 * Other commands return false so that another server can take them.
 */
#include "shell/services/process_plugin.hpp"

#include "shell/core/call_args.hpp"

namespace caseloom::shell::services {

CommandServer process_server(const ServiceHost& host) {
    // The host is captured by reference, so it must outlive the returned server.
    return [&host](std::string_view command, Call& call) {
        if (command == "exit") {
            auto code = CallArgs(call, command).optional_i32("code", 0);
            if (!code)
                call.reject_text(code.error());
            else
                host.exit(*code);
            return true;
        }
        if (command == "restart") {
            host.restart();
            return true;
        }
        return false;
    };
}

}  // namespace caseloom::shell::services
