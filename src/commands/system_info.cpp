/*
 * Runs the platform's system-report tool for the two immediate system-info commands. On Windows,
 * msinfo32 writes its report itself and the command returns only a message naming the file. On
 * macOS, the profiler's output is captured, checked as UTF-8, saved to the desktop when HOME is
 * set, and returned as the result.
 */
#include "src/commands/system_info.hpp"

#include "platform/console.hpp"
#include "platform/env.hpp"
#include "platform/files.hpp"
#include "platform/paths.hpp"
#include "platform/process.hpp"
#include "platform/utf8.hpp"

namespace caseloom {
namespace {

// A failed write is only logged to stderr and never reaches the command's result. The error's
// `created` flag picks between the "write" and "create" messages.
void write_report_file(const std::string& path, const std::string& report) {
    const auto written = platform::write_file(path, report);
    if (written) return;
    platform::write_stderr_line(written.error().created
                                    ? "Failed to write macOS system info to file."
                                    : "Failed to create macOS system info file.");
}

}  // namespace

result<std::string> generate_system_info_windows() {
    const auto profile = platform::env_text("USERPROFILE");
    if (!profile) return std::unexpected("Could not find USERPROFILE path");
    const std::string report_path =
        platform::join_path(platform::join_path(*profile, "Desktop"), "MSInfo32.txt");

    // A launch failure and a non-zero exit give different errors; the report path is passed as the
    // argument after /report.
    const auto exit_code = platform::run_and_wait("msinfo32", {"/report", report_path});
    if (!exit_code) return std::unexpected("Failed to execute msinfo32: " + exit_code.error());
    if (*exit_code != 0) return std::unexpected("msinfo32 failed to complete");
    return "System information saved to " + report_path;
}

result<std::string> generate_system_info_mac() {
    auto run = platform::run_captured(
        "system_profiler",
        {"SPHardwareDataType", "SPSoftwareDataType", "SPDisplaysDataType", "SPStorageDataType"});
    if (!run) return std::unexpected("Failed to execute system_profiler: " + run.error());
    if (run->exit_code != 0) return std::unexpected("system_profiler failed to complete");
    if (!platform::is_valid_utf8(run->out))
        return std::unexpected("Failed to parse system_profiler output");

    // Without HOME, no file is written, but the output is still returned.
    if (const auto home = platform::env_text("HOME"))
        write_report_file(
            platform::join_path(platform::join_path(*home, "Desktop"), "SystemInfo.txt"), run->out);
    return std::move(run->out);
}

}  // namespace caseloom
