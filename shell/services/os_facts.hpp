#pragma once
// The operating system's facts, read once when the os plug-in is built.
#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace caseloom::shell::services {

struct OsFacts {
    std::string eol;            // "\n" here
    std::string os_type;        // "linux"
    std::string platform;       // "linux"
    std::string family;         // "unix"
    std::string version;        // the distribution's version, else the kernel release
    std::string arch;           // "x86_64"
    std::string exe_extension;  // "" here
};

OsFacts read_os_facts();

// The facts as the page's window object holds them.
nlohmann::json os_facts_json(const OsFacts& facts);

// The user's locale as a language tag ("en-US"), or nothing when none is set.
std::optional<std::string> current_locale();

}  // namespace caseloom::shell::services
