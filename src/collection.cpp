/*
 * Prepares the support folder, copies what can be gathered before launch, starts the system-info
 * report and the chosen application with logging options, then leaves a background task to check
 * the preferences folder that the application reports. The first copies come from the preferences
 * path found at scan time, and their results travel in the check input to that task. Failing to
 * create the folder, to start msinfo32 or to launch the application ends the collection with an
 * error. Copy failures reach the page only as status lines.
 */
#include "src/collection.hpp"
#include "platform/result.hpp"

#include "platform/files.hpp"
#include "platform/paths.hpp"
#include "platform/process.hpp"
#include "platform/utf8.hpp"
#include "shell/runtime.hpp"
#include "src/folder_copy.hpp"
#include "src/prefs_check.hpp"
#include "src/prefs_copy.hpp"
#include "src/status_update.hpp"
#include "src/support_folder.hpp"
#include "src/support_layout.hpp"

#include <vector>

namespace caseloom {
namespace {

// The machine-wide renderer logs: a fixed text, also where nothing of that name exists.
constexpr std::string_view machine_log_source = "C:\\ProgramData\\Lumatrace\\Log";

// What the copy from the folder the collection found tells the page.
constexpr PrefsCopyTexts initial_copy_texts{
    .log_folder_missing = "Initial built-in Lumatrace log path not found: {path}",
    .logs_copied = "Initial built-in Lumatrace logs copied.",
    .logs_failed = "Initial Lumatrace log copy failed: {error}",
    .report_missing = "Initial bug report not found: {path}",
    .report_copied = "Initial _BugReport.txt copied.",
    .report_failed = "Failed to copy initial _BugReport.txt.",
    .stamped_report_copied = "Initial timestamped bug report copied.",
    .stamped_report_failed = "Failed to copy initial timestamped bug report.",
};

// Copies the fixed machine-wide log folder into a named subfolder of the target. A missing source
// or a failed copy is only reported and never returned, so the collection goes on.
void copy_machine_logs(const shell::ShellHandle& handle, const std::string& target_path) {
    send_status(handle, "Copying global Lumatrace logs");
    const std::string source(machine_log_source);
    if (!platform::path_exists(source)) {
        send_status(handle, "Global Lumatrace log path not found: " + source);
        return;
    }
    if (auto copied = copy_dir_recursive(source, platform::join_path(target_path, "Lumatrace Log"));
        !copied)
        send_status(handle, "Failed to copy global Lumatrace logs: " + copied.error());
}

}  // namespace

result<CollectResult> collect_data_and_launch_app(const shell::ShellHandle& app_handle,
                                                  ZtlInstallation installation,
                                                  std::string target_path) {
    const auto send = [&](std::string_view text) { send_status(app_handle, text); };

    if (auto created = platform::create_dir_all(target_path); !created)
        return std::unexpected("Failed to create target directory: " + created.error());
    // `was_link` records whether `expect_no_link` failed for the target, and the flag is passed on
    // into the check.
    const SupportFolder support{target_path, !platform::expect_no_link(target_path)};
    send("Using target directory: " + platform::path_text(target_path));

    const std::string_view long_name = long_label(installation.launch_type);
    const std::string_view short_name = short_label(installation.launch_type);
    send("Attempting initial log copy for " + std::string(long_name) + " " + installation.version);

    // The console log lands in the support folder under a name built from the short label and the
    // version; the version check on the command's arguments keeps that name inside the folder. The
    // same path is given to the application as g_logfile and to the check.
    const std::string console_log_path = platform::join_path(
        target_path, support_layout::console_log(short_name, installation.version));
    PrefsCheckInput check{
        .shell_handle = app_handle,
        .console_log_path = console_log_path,
        .initial_prefs_path = installation.app_data_path,
        .target_dir = target_path,
        .target_dir_was_link = support.was_link,
        .short_label = std::string(short_name),
        .version = installation.version,
        .copied_log_folder = std::nullopt,
        .copied_report = std::nullopt,
        .copied_stamped_report = std::nullopt,
    };

    // An empty preferences path from the scan skips the first copies, so the three copy results
    // stay absent in the check.
    if (installation.app_data_path.empty()) {
        send("App data path invalid, skipping initial log copy.");
    } else {
        // The check removes these copies again if the application reports another folder.
        PrefsCopies copies =
            copy_from_prefs_folder(app_handle, installation.app_data_path, support, short_name,
                                   installation.version, initial_copy_texts);
        check.copied_log_folder = std::move(copies.log_folder);
        check.copied_report = std::move(copies.report);
        check.copied_stamped_report = std::move(copies.stamped_report);
    }

    // Machine logs are copied whatever happened above.
    copy_machine_logs(app_handle, target_path);

    send("Generating system info...");
    const std::string report_path = platform::join_path(target_path, "SystemInfo.nfo");
    // A report path that is not valid UTF-8 is passed to /nfo as an empty argument. Only a failure
    // to start the process aborts the collection.
    if (auto started = platform::spawn_detached(
            "msinfo32", {"/nfo", platform::is_valid_utf8(report_path) ? report_path : ""});
        !started)
        return std::unexpected("Failed to spawn msinfo32: " + started.error());

    send("Launching " + std::string(long_name) + " " + installation.version + "...");
    const std::vector<std::string> options{
        "g_console=true",
        "g_licenseDiagnostic=true",
        "g_proxyDebugging=true",
        "g_warning=true",
        "g_logfile=" + platform::path_text(console_log_path),
    };
    if (auto launched = platform::spawn_detached(installation.executable_path, options); !launched)
        return std::unexpected("Failed to launch " + std::string(long_name) + ": " +
                               launched.error());

    // The check starts only after a successful launch and owns its input; the collection returns
    // without waiting for it.
    app_handle.runtime().spawn("verify_prefs_path", [check = std::move(check)]() mutable {
        verify_prefs_path(std::move(check));
    });

    // The page's message is split around the folder name. For example, a target ending in
    // "Support" gives "… Zip the ", "Support", " folder on your Desktop …".
    return CollectResult{
        .message_part1 = std::string(long_name) + " launch initiated.\n\nZip the ",
        .folder_name = platform::path_text(platform::last_component(target_path)),
        .message_part2 =
            " folder on your Desktop when complete and send it back to Velmora Support.",
    };
}

}  // namespace caseloom
