/*
 * Some time after the launch, checks which preferences folder the application really used, and
 * corrects the collection's copies when it is a different one. verify_prefs_path sends a first
 * text and schedules check_console_log on the shell runtime after the delay. The task reads the
 * console log and finds the reported folder; it stops with a status text when the read fails, when
 * no path line is found, or when the path matches. On a mismatch it removes each copy the
 * collection recorded, then copies again from the reported folder with its own texts.
 */
#include "src/prefs_check.hpp"

#include "platform/files.hpp"
#include "platform/paths.hpp"
#include "shell/runtime.hpp"
#include "src/console_log.hpp"
#include "src/prefs_copy.hpp"
#include "src/status_update.hpp"

namespace caseloom {
namespace {

constexpr const char* task_name = "verify_prefs_path";

// Removes what the collection copied from the wrong folder; a failure leaves that copy in place.
void remove_initial_copies(const PrefsCheckInput& input, const SupportFolder& support) {
    const auto send = [&](std::string_view text) { send_status(input.shell_handle, text); };
    // A removal is tried only when the support folder still passes writable(), so a folder that
    // has become a link since is left untouched; that case and a failed removal send the same
    // error text.
    const auto removed = [&](auto remove, const std::string& path) {
        return support.writable() && remove(path);
    };
    // The three recorded copies are handled independently: an absent one is skipped without a
    // text, and one failure does not stop the others.
    if (const auto& folder = input.copied_log_folder) {
        if (removed(platform::remove_dir_all, *folder))
            send("Removed initially copied Lumatrace logs.");
        else
            send("Error removing initial Lumatrace logs at " + platform::path_text(*folder));
    }
    if (const auto& report = input.copied_report) {
        if (removed(platform::remove_file, *report))
            send("Removed initially copied _BugReport.txt.");
        else
            send("Error removing initial _BugReport.txt at " + platform::path_text(*report));
    }
    if (const auto& stamped = input.copied_stamped_report) {
        if (removed(platform::remove_file, *stamped))
            send("Removed initially copied timestamped bug report.");
        else
            send("Error removing initial timestamped bug report at " +
                 platform::path_text(*stamped));
    }
}

// What the copy again from the folder the application reported tells the page.
constexpr PrefsCopyTexts reported_copy_texts{
    .log_folder_missing = "Correct Lumatrace log path not found: {path}",
    .logs_copied = "Re-copied Lumatrace logs from correct path.",
    .logs_failed = "Error re-copying Lumatrace logs from {path}",
    .report_missing = "Correct bug report path not found: {path}",
    .report_copied = "Re-copied _BugReport.txt from correct path.",
    .report_failed = "Error re-copying _BugReport.txt from {path}",
    .stamped_report_copied = "Re-copied timestamped bug report from correct path.",
    .stamped_report_failed = "Error re-copying timestamped bug report from {path}",
};

// Everything after the wait; runs to its end without waiting again.
void check_console_log(const PrefsCheckInput& input) {
    const auto send = [&](std::string_view text) { send_status(input.shell_handle, text); };
    send("Checking console log for actual preferences path...");
    const auto log = read_console_log(input.console_log_path);
    if (!log) {
        // The "5s" in these texts is fixed wording; it appears even when tests pass a shorter
        // delay.
        send("Failed to read console log file after 5s: " + log.error());
        return;
    }
    const auto reported = find_reported_prefs_folder(*log);
    if (!reported) {
        send("Could not find 'Prefs path' line in console log after 5s.");
        return;
    }
    send("Found actual prefs path: " + std::string(*reported));
    if (platform::paths_equal(input.initial_prefs_path, *reported)) {
        send("Initial preferences path confirmed as correct.");
        return;
    }
    send("Preference path mismatch detected! Correcting copied logs...");
    // The folder at `target_dir` now, wherever the collection's went meanwhile.
    const SupportFolder support{input.target_dir, input.target_dir_was_link};
    // Removal comes first. Where it failed, the new copy below is written beside or into what was
    // left, since the folder copy merges with existing content.
    remove_initial_copies(input, support);
    copy_from_prefs_folder(input.shell_handle, *reported, support, input.short_label, input.version,
                           reported_copy_texts);
}

}  // namespace

void verify_prefs_path(PrefsCheckInput input, std::chrono::nanoseconds delay) {
    send_status(input.shell_handle, "Starting preference path check (5s delay)...");
    shell::Runtime& runtime = input.shell_handle.runtime();
    // The input is moved into the task, so it outlives this call; the task body then works on that
    // stored copy.
    runtime.spawn_after(task_name, delay, [input = std::move(input)] { check_console_log(input); });
}

}  // namespace caseloom
