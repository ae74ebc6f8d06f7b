#pragma once
// The delayed preferences-path check: some seconds after the launch it reads the application's
// console log and, when the application uses another preferences folder than the one the
// collection copied from, replaces those copies with the right folder's.
#include "shell/shell_handle.hpp"

#include <chrono>
#include <optional>
#include <string>

namespace caseloom {

// Everything the check needs, handed over by value by the collection.
struct PrefsCheckInput {
    shell::ShellHandle shell_handle;
    std::string console_log_path;
    std::string initial_prefs_path;
    std::string target_dir;
    // Whether `target_dir` was a link when the collection made or accepted the folder: where it
    // has become one since, the check removes and copies nothing through it.
    bool target_dir_was_link;
    std::string short_label;
    std::string version;
    // The collection's copies from the initial folder, present only where that copy succeeded;
    // each is `target_dir` joined with one name.
    std::optional<std::string> copied_log_folder;
    std::optional<std::string> copied_report;
    std::optional<std::string> copied_stamped_report;
};

// How long the application gets to write its console log. The program always uses this; only
// tests pass a shorter delay.
inline constexpr std::chrono::nanoseconds prefs_check_delay = std::chrono::seconds(5);

// The task body, run on a worker of the input's runtime: sends its first text, then waits on the
// runtime's timer (no thread is held) and does the rest on a worker once the timer fires.
void verify_prefs_path(PrefsCheckInput input, std::chrono::nanoseconds delay = prefs_check_delay);

}  // namespace caseloom
