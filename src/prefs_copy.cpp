/*
 * Copies a preferences folder's built-in log folder and bug report into the support folder, and
 * reports each step through a caller-chosen set of texts whose {path} and {error} marks filled
 * replaces. The log step and the report step are independent: a missing or failed log folder does
 * not stop the report. copy_bug_report_twice makes the plain copy and, where it returns one, a
 * timestamped copy. Only the copies that succeeded are returned, so a later caller can remove
 * exactly those.
 */
#include "src/prefs_copy.hpp"

#include "platform/paths.hpp"
#include "src/bug_report_copy.hpp"
#include "src/folder_copy.hpp"
#include "src/status_update.hpp"
#include "src/support_layout.hpp"

#include <string>

namespace caseloom {
namespace {

// `text` with its "{path}" and "{error}" filled in; what is filled in is not searched again.
std::string filled(std::string_view text, std::string_view path, std::string_view error) {
    constexpr std::string_view path_mark = "{path}";
    constexpr std::string_view error_mark = "{error}";
    std::string out;
    while (!text.empty()) {
        const std::size_t brace = text.find('{');
        // When no brace is left, find gives npos and substr(0, npos) appends the whole remainder.
        out.append(text.substr(0, brace));
        if (brace == std::string_view::npos) break;
        text.remove_prefix(brace);
        if (text.starts_with(path_mark)) {
            out.append(path);
            text.remove_prefix(path_mark.size());
        } else if (text.starts_with(error_mark)) {
            out.append(error);
            text.remove_prefix(error_mark.size());
        } else {
            out.push_back('{');
            text.remove_prefix(1);
        }
    }
    return out;
}

}  // namespace

PrefsCopies copy_from_prefs_folder(const shell::ShellHandle& handle, std::string_view prefs_folder,
                                   const SupportFolder& target, std::string_view short_label,
                                   std::string_view version, const PrefsCopyTexts& texts) {
    const auto send = [&](std::string_view text, std::string_view path,
                          std::string_view error = {}) {
        send_status(handle, filled(text, path, error));
    };
    PrefsCopies copies;

    const std::string log_source =
        platform::join_path(prefs_folder, support_layout::built_in_log_source);
    // The display form goes into the texts only; the raw path is used for every file operation.
    const std::string log_source_text = platform::path_text(log_source);
    if (!platform::path_exists(log_source)) {
        send(texts.log_folder_missing, log_source_text);
    } else {
        std::string log_copy = platform::join_path(
            target.path, support_layout::built_in_log_copy(short_label, version));
        // When the folder has become a link, writable()'s error becomes the failure text and no
        // copy is attempted.
        auto copied = target.writable();
        if (copied) copied = copy_dir_recursive(log_source, log_copy);
        if (copied) {
            send(texts.logs_copied, log_source_text);
            // Recorded only on success, so a partial tree left by a failed copy is not among the
            // returned copies.
            copies.log_folder = std::move(log_copy);
        } else {
            send(texts.logs_failed, log_source_text, copied.error());
        }
    }

    const std::string report_source =
        platform::join_path(prefs_folder, support_layout::bug_report_source);
    const std::string report_source_text = platform::path_text(report_source);
    if (!platform::path_exists(report_source)) {
        send(texts.report_missing, report_source_text);
        // Without a source report the function ends here, and neither report copy sends a text.
        return copies;
    }
    BugReportCopies reports = copy_bug_report_twice(report_source, target);
    if (reports.plain) {
        send(texts.report_copied, report_source_text);
        copies.report = std::move(*reports.plain);
    } else {
        send(texts.report_failed, report_source_text, reports.plain.error());
    }
    // When stamped holds nothing, no text is sent for it; otherwise it carries that copy's own
    // result, which is reported like the plain one.
    if (!reports.stamped) return copies;
    if (*reports.stamped) {
        send(texts.stamped_report_copied, report_source_text);
        copies.stamped_report = std::move(**reports.stamped);
    } else {
        send(texts.stamped_report_failed, report_source_text, reports.stamped->error());
    }
    return copies;
}

}  // namespace caseloom
