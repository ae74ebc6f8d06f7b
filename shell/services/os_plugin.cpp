/*
 * Serves the os plug-in's commands. Six of them answer from the facts captured when the server was
 * made, looked up in a table from command name to OsFacts member. "locale" and "hostname" are read
 * again on each call.
 */
#include "shell/services/os_plugin.hpp"

#include <algorithm>
#include <iterator>

namespace caseloom::shell::services {

CommandServer os_server(OsFacts facts) {
    using Fact = std::string OsFacts::*;
    // Each entry maps a command to a member pointer, so that "arch", for example, answers with
    // facts.arch.
    static constexpr std::pair<std::string_view, Fact> fixed[] = {
        {"os_type", &OsFacts::os_type}, {"platform", &OsFacts::platform},
        {"family", &OsFacts::family},   {"version", &OsFacts::version},
        {"arch", &OsFacts::arch},       {"exe_extension", &OsFacts::exe_extension},
    };
    return [facts = std::move(facts)](std::string_view command, Call& call) {
        JsonResult result;
        // The lookup projects each pair onto its `.first` element, the command name.
        if (const auto* fact =
                std::ranges::find(fixed, command, &std::pair<std::string_view, Fact>::first);
            fact != std::end(fixed)) {
            result = facts.*(fact->second);
        } else if (command == "locale") {
            const auto locale = current_locale();
            // A missing locale is answered with null, while a missing host name below is answered
            // with an error.
            result = locale ? nlohmann::json(*locale) : nlohmann::json(nullptr);
        } else if (command == "hostname") {
            if (const auto name = host_name())
                result = *name;
            else
                result = std::unexpected("the host name is unknown");
        } else {
            // Unknown commands are left unanswered.
            return false;
        }
        answer_with(call, result);
        return true;
    };
}

}  // namespace caseloom::shell::services
