/*
 * Answers the core app commands: each known name picks one string from the host's app identity or
 * the shell's version and answers with it as a JSON string, and any other name returns false. The
 * lambda holds the host by reference, so the host must outlive the server.
 */
#include "shell/services/app_service.hpp"

namespace caseloom::shell::services {

CommandServer app_service(const ServiceHost& host) {
    return [&host](std::string_view command, Call& call) {
        std::string_view value;
        if (command == "name") {
            value = host.app.name;
        } else if (command == "version") {
            value = host.app.version;
        } else if (command == "identifier") {
            value = host.app.identifier;
        } else if (command == "shell_version") {
            value = shell_version;
        } else {
            return false;
        }
        answer_with(call, nlohmann::json(value));
        return true;
    };
}

}  // namespace caseloom::shell::services
