#include "src/prefs_check.hpp"

#include "platform/files.hpp"
#include "platform/paths.hpp"
#include "shell/runtime.hpp"
#include "src/bug_report_copy.hpp"
#include "src/console_log.hpp"
#include "src/folder_copy.hpp"
#include "src/status_update.hpp"
#include "src/support_layout.hpp"

#include <asio/steady_timer.hpp>

#include <memory>

namespace caseloom {
namespace {

constexpr const char* task_name = "verify_prefs_path";

// Removes what the collection copied from the wrong folder; a failure leaves that copy in place.
void remove_initial_copies(const PrefsCheckInput& input) {
    const auto send = [&](std::string_view text) { send_status(input.shell_handle, text); };
    if (const auto& folder = input.copied_log_folder) {
        if (platform::remove_dir_all(*folder))
            send("Removed initially copied Lumatrace logs.");
        else
            send("Error removing initial Lumatrace logs at " + platform::path_text(*folder));
    }
    if (const auto& report = input.copied_report) {
        if (platform::remove_file(*report))
            send("Removed initially copied _BugReport.txt.");
        else
            send("Error removing initial _BugReport.txt at " + platform::path_text(*report));
    }
    if (const auto& stamped = input.copied_stamped_report) {
        if (platform::remove_file(*stamped))
            send("Removed initially copied timestamped bug report.");
        else
            send("Error removing initial timestamped bug report at " +
                 platform::path_text(*stamped));
    }
}

// Copies the logs and the bug report again, from the folder the application reported.
void copy_from_reported_folder(const PrefsCheckInput& input, std::string_view reported) {
    const auto send = [&](std::string_view text) { send_status(input.shell_handle, text); };
    const std::string log_source =
        platform::join_path(reported, support_layout::built_in_log_source);
    if (!platform::path_exists(log_source)) {
        send("Correct Lumatrace log path not found: " + log_source);
    } else {
        const std::filesystem::path log_copy = platform::join_path(
            input.target_dir.native(),
            support_layout::built_in_log_copy(input.short_label, input.version));
        if (copy_dir_recursive(log_source, log_copy))
            send("Re-copied Lumatrace logs from correct path.");
        else
            send("Error re-copying Lumatrace logs from " + log_source);
    }

    const std::string report_source =
        platform::join_path(reported, support_layout::bug_report_source);
    if (!platform::path_exists(report_source)) {
        send("Correct bug report path not found: " + report_source);
        return;
    }
    const BugReportCopies copies = copy_bug_report_twice(report_source, input.target_dir);
    if (copies.plain)
        send("Re-copied _BugReport.txt from correct path.");
    else
        send("Error re-copying _BugReport.txt from " + report_source);
    if (!copies.stamped_path) return;
    if (copies.stamped)
        send("Re-copied timestamped bug report from correct path.");
    else
        send("Error re-copying timestamped bug report from " + report_source);
}

// Everything after the wait; runs to its end without waiting again.
void check_console_log(const PrefsCheckInput& input) {
    const auto send = [&](std::string_view text) { send_status(input.shell_handle, text); };
    send("Checking console log for actual preferences path...");
    const auto log = read_console_log(input.console_log_path);
    if (!log) {
        send("Failed to read console log file after 5s: " + log.error());
        return;
    }
    const auto reported = find_reported_prefs_folder(*log);
    if (!reported) {
        send("Could not find 'Prefs path' line in console log after 5s.");
        return;
    }
    send("Found actual prefs path: " + std::string(*reported));
    if (platform::paths_equal(input.initial_prefs_path.native(), *reported)) {
        send("Initial preferences path confirmed as correct.");
        return;
    }
    send("Preference path mismatch detected! Correcting copied logs...");
    remove_initial_copies(input);
    copy_from_reported_folder(input, *reported);
}

}  // namespace

void verify_prefs_path(PrefsCheckInput input, std::chrono::nanoseconds delay) {
    send_status(input.shell_handle, "Starting preference path check (5s delay)...");
    shell::Runtime& runtime = input.shell_handle.runtime();
    auto timer = std::make_shared<asio::steady_timer>(runtime.executor(), delay);
    timer->async_wait(
        [timer, &runtime, input = std::move(input)](const std::error_code& error) mutable {
            // Only a runtime that shuts down cancels the wait: the check is then abandoned.
            if (error) return;
            // Back through the runtime's task start, so a failure ends this check only.
            runtime.spawn(task_name, [input = std::move(input)] { check_console_log(input); });
        });
}

}  // namespace caseloom
