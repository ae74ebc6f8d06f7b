#pragma once
// The operating system's facts, read once when the os plug-in is built; each system's in its own
// file.
#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace caseloom::shell::services {

struct OsFacts {
    std::string eol;            // "\n" on Linux, "\r\n" on Windows
    std::string os_type;        // "linux", "windows"
    std::string platform;       // "linux", "windows"
    std::string family;         // "unix", "windows"
    std::string version;        // the distribution's version, else the kernel release; Windows':
                                // "major.minor.build"
    std::string arch;           // "x86_64"
    std::string exe_extension;  // "" on Linux, "exe" on Windows
};

OsFacts read_os_facts();

// The facts as the page's window object holds them.
nlohmann::json os_facts_json(const OsFacts& facts);

// The user's locale as a language tag ("en-US"), or nothing when none is set.
std::optional<std::string> current_locale();

// This machine's host name, or nothing when the system cannot tell.
std::optional<std::string> host_name();

}  // namespace caseloom::shell::services
