// The operating system's facts on Linux: uname, /etc/os-release, GLib's locale names.
#include "shell/services/os_facts.hpp"
#include "shell/services/os_release.hpp"

#include <glib.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <fstream>
#include <iterator>

namespace caseloom::shell::services {
namespace {

// The lambda takes unsigned char so that bytes above 127 never reach std::tolower as negative
// values.
std::string lower(std::string text) {
    std::ranges::transform(text, text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// VERSION_ID of /etc/os-release, unquoted, or nothing.
std::optional<std::string> distribution_version() {
    // If the file is missing, the stream reads nothing; the empty text gives no version, and
    // read_os_facts falls back to the kernel release.
    std::ifstream file("/etc/os-release", std::ios::binary);
    return os_release_version(std::string(std::istreambuf_iterator<char>(file), {}));
}

}  // namespace

// uname's result is not checked; `names` starts zeroed, so a failure leaves empty strings. For
// example, sysname "Linux" becomes "linux" for both os_type and platform.
OsFacts read_os_facts() {
    utsname names{};
    uname(&names);
    const auto kernel = lower(names.sysname);
    return OsFacts{
        .eol = "\n",
        .os_type = kernel,
        .platform = kernel,
        .family = "unix",
        .version = distribution_version().value_or(names.release),
        .arch = names.machine,
        .exe_extension = "",
    };
}

std::optional<std::string> current_locale() {
    // The first name GLib derives from LC_ALL / LC_MESSAGES / LANG, as "en_US.UTF-8".
    const char* const* names = g_get_language_names();
    // GLib reports "C" when no locale is set.
    if (!names || !names[0] || std::string_view(names[0]) == "C") return std::nullopt;
    std::string tag(names[0]);
    // For example, "en_US.UTF-8" becomes "en_US" and then "en-US", and "de_DE@euro" becomes
    // "de-DE".
    tag = tag.substr(0, tag.find_first_of(".@"));
    std::ranges::replace(tag, '_', '-');
    if (tag.empty() || tag == "C" || tag == "POSIX") return std::nullopt;
    return tag;
}

std::optional<std::string> host_name() {
    // The buffer holds the longest host name plus its terminator and starts zeroed.
    char name[HOST_NAME_MAX + 1] = {};
    if (gethostname(name, sizeof name) != 0) return std::nullopt;
    return std::string(name);
}

}  // namespace caseloom::shell::services
