/*
 * Builds the JSON object of the facts, with each field under a key of its own name; "eol" is
 * included here even though os_server serves no such command.
 */
#include "shell/services/os_facts.hpp"

namespace caseloom::shell::services {

nlohmann::json os_facts_json(const OsFacts& facts) {
    return {{"eol", facts.eol},
            {"os_type", facts.os_type},
            {"platform", facts.platform},
            {"family", facts.family},
            {"version", facts.version},
            {"arch", facts.arch},
            {"exe_extension", facts.exe_extension}};
}

}  // namespace caseloom::shell::services
