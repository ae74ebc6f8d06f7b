/*
 * Answers the operating-system plug-in's commands from a fixed OsFacts value, except locale and
 * hostname, which are looked up on each call.
 */
#include "os_plugin.hpp"

#include <unistd.h>

#include <climits>

namespace caseloom::shell::services {
namespace {

Result host_name() {
    // The buffer is zero-filled and one byte longer than HOST_NAME_MAX, which leaves room for the
    // terminator of a name of maximal length.
    char name[HOST_NAME_MAX + 1] = {};
    if (gethostname(name, sizeof name) != 0) return std::unexpected("the host name is unknown");
    return std::string(name);
}

}  // namespace

CommandServer os_server(OsFacts facts) {
    return [facts = std::move(facts)](std::string_view command, Call& call) {
        Result result;
        if (command == "os_type") {
            result = facts.os_type;
        } else if (command == "platform") {
            result = facts.platform;
        } else if (command == "family") {
            result = facts.family;
        } else if (command == "version") {
            result = facts.version;
        } else if (command == "arch") {
            result = facts.arch;
        } else if (command == "exe_extension") {
            result = facts.exe_extension;
        } else if (command == "locale") {
            const auto locale = current_locale();
            // A missing locale is answered with JSON null, not with an error.
            result = locale ? nlohmann::json(*locale) : nlohmann::json(nullptr);
        } else if (command == "hostname") {
            result = host_name();
        } else {
            // An unknown command is not answered, and false tells the caller that this server did
            // not take it.
            return false;
        }
        answer_with(call, result);
        return true;
    };
}

}  // namespace caseloom::shell::services
