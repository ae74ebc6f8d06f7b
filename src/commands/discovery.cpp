/*
 * Finds installations by looking one level deep under the program-files folder for folders that
 * begin with the installation mark. The version is taken from each folder's name, and each of
 * three known executables inside is checked. Every executable found becomes a record, with its
 * preferences folder searched by version prefix and launch-type suffix under the app-data folder's
 * vendor subfolder. The preferences search writes each step to standard output as trace lines. The
 * list is sorted with sort_installations_by_version, and an empty list is an error.
 */
#include "src/commands/discovery.hpp"

#include "platform/console.hpp"
#include "platform/env.hpp"
#include "platform/files.hpp"
#include "platform/paths.hpp"
#include "src/commands/version_order.hpp"

#include <array>

namespace caseloom {
namespace {

// A folder whose name begins with this is an installation folder.
constexpr std::string_view installation_mark = "Velmora Zantrel";
// Removed from the folder's name to leave its version; note the blank.
constexpr std::string_view version_mark = "Velmora Zantrel ";
constexpr std::string_view default_program_files = "C:\\Program Files";
constexpr std::string_view prefs_root_name = "Velmora";
constexpr std::string_view trace_prefix = "[Debug][find_app_data] ";

// One executable that may sit in an installation folder, the launch type it stands for, and the
// suffix its preferences folder name must end with (empty for the plain one).
struct Candidate {
    std::string_view file_name;
    LaunchType launch_type;
    std::string_view prefs_suffix;
};

constexpr std::array<Candidate, 3> candidates{{
    {"Zantrel.exe", LaunchType::ZTL, ""},
    {"Zantrel Crewfarm Server.exe", LaunchType::CFServer, "_s"},
    {"Zantrel Crewfarm Client.exe", LaunchType::CFClient, "_c"},
}};

// Builds the whole line before writing it, so each trace is a single write. Every part must be
// appendable to a std::string.
template <typename... Parts>
void trace(const Parts&... parts) {
    std::string line(trace_prefix);
    (line.append(parts), ...);
    platform::write_stdout_line(line);
}

std::string_view truth(bool value) {
    return value ? "true" : "false";
}

// Every occurrence removed in one left-to-right pass; the result is not searched again.
std::string remove_every(std::string_view text, std::string_view mark) {
    std::string out;
    out.reserve(text.size());
    // Example: removing "ab" from "aabb" keeps "a", leaves "b", and gives "ab", which still holds
    // the mark.
    for (std::size_t at = text.find(mark); at != std::string_view::npos; at = text.find(mark)) {
        out.append(text.substr(0, at));
        text.remove_prefix(at + mark.size());
    }
    out.append(text);
    return out;
}

// Whether the folder `name` is the preferences folder for `prefix` and `suffix`, writing the
// trace lines of the test as it goes.
bool is_prefs_folder(std::string_view name, std::string_view prefix, std::string_view suffix) {
    if (!name.starts_with(prefix)) return false;
    // With no suffix, the remainder after the prefix must begin with an underscore and hold no
    // other. For prefix P, "P_abc" is accepted, while "P_abc_s" and "P" are refused.
    if (suffix.empty()) {
        const std::string_view rest = name.substr(prefix.size());
        trace("Remainder: '", rest, "'");
        const bool underscore = rest.starts_with('_');
        trace("Remainder starts with '_': ", truth(underscore));
        const bool standard = underscore && rest.find('_', 1) == std::string_view::npos;
        trace("Is standard format (no extra suffix): ", truth(standard));
        return standard;
    }
    // With a suffix, the name must end with it, and the remainder must begin with an underscore
    // and be longer than the suffix. So "P_x_s" matches "_s", but "P_s" (remainder "_s", not
    // longer) does not.
    if (!name.ends_with(suffix)) return false;
    const std::string_view rest = name.substr(prefix.size());
    trace("Remainder (suffixed): '", rest, "'");
    const bool underscore = rest.starts_with('_');
    trace("Suffixed remainder starts with '_': ", truth(underscore));
    return underscore && rest.size() > suffix.size();
}

std::string search_prefs_root(std::string_view version, std::string_view app_data,
                              std::string_view suffix) {
    // No app-data folder, or no vendor subfolder in it, means no search and the empty text.
    if (app_data.empty()) return {};
    const std::string root = platform::join_path(app_data, prefs_root_name);
    if (!platform::path_exists(root)) return {};

    std::string prefix(version_mark);
    prefix.append(version);
    trace("Using prefix base: '", prefix, "'");

    std::string found;
    // The visitor skips files and returns true to keep looking, and false once a match is stored,
    // so the stored path is the first match in walk order.
    platform::walk_depth1(root, [&](const platform::WalkEntry& entry) {
        if (!entry.is_dir) return true;
        trace("Considering dir: '", entry.name, "'");
        if (!is_prefs_folder(entry.name, prefix, suffix)) return true;
        found = platform::path_text(entry.path);
        trace(suffix.empty() ? "Match found! Path: '" : "Suffixed match found! Path: '", found,
              "'");
        return false;
    });
    return found;
}

}  // namespace

std::string find_app_data(std::string_view version, std::string_view app_data,
                          std::string_view suffix) {
    trace("Searching for version: '", version, "', suffix: '", suffix, "'");
    std::string result = search_prefs_root(version, app_data, suffix);
    trace("Returning path: '", result, "'");
    return result;
}

result<std::vector<ZtlInstallation>> scan_ztl_installations(
    const shell::ShellHandle& /*app_handle*/) {
    // A missing ProgramFiles variable falls back to the fixed default. A missing APPDATA leaves
    // the empty text, which makes every preferences search return empty.
    const std::string program_files =
        platform::env_text("ProgramFiles").value_or(std::string(default_program_files));
    const std::string app_data = platform::env_text("APPDATA").value_or(std::string());

    std::vector<ZtlInstallation> found;
    platform::walk_depth1(program_files, [&](const platform::WalkEntry& entry) {
        if (!entry.is_dir || !entry.name.starts_with(installation_mark)) return true;
        // The version is the folder's last component with every version mark removed: the mark
        // followed by "3.1" gives "3.1". A folder named just the installation mark lacks the
        // trailing blank, so its whole name is kept.
        const std::string version =
            remove_every(platform::last_component(platform::path_text(entry.path)), version_mark);
        // One installation folder can yield up to three records, one per executable present.
        for (const Candidate& candidate : candidates) {
            // Joined on the raw path: a folder name that is not valid text must still be found.
            const std::string executable = platform::join_path(entry.path, candidate.file_name);
            if (!platform::path_exists(executable)) continue;
            found.push_back({version, platform::path_text(executable),
                             find_app_data(version, app_data, candidate.prefs_suffix),
                             candidate.launch_type});
        }
        return true;
    });

    sort_installations_by_version(found);
    if (found.empty()) return std::unexpected("No Zantrel installations found.");
    return found;
}

}  // namespace caseloom
