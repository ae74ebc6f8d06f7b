#pragma once
// Copying the built-in logs and the bug report out of a preferences folder into the support
// folder: the collection does it from the folder it found, the delayed check again from the one
// the application reported. Only their progress texts differ.
#include "shell/shell_handle.hpp"
#include "src/support_folder.hpp"

#include <optional>
#include <string_view>

namespace caseloom {

// The progress text of each step. In a text "{path}" stands for what the step copies from and
// "{error}" for why its copy failed.
struct PrefsCopyTexts {
    std::string_view log_folder_missing;
    std::string_view logs_copied;
    std::string_view logs_failed;
    std::string_view report_missing;
    std::string_view report_copied;
    std::string_view report_failed;
    std::string_view stamped_report_copied;
    std::string_view stamped_report_failed;
};

// The copies that succeeded.
struct PrefsCopies {
    std::optional<std::string> log_folder;
    std::optional<std::string> report;
    std::optional<std::string> stamped_report;
};

// Copies from `prefs_folder` into the support folder `target`, the log folder under the name of
// `short_label` and `version`, and sends one of `texts` as a status update for each step.
PrefsCopies copy_from_prefs_folder(const shell::ShellHandle& handle, std::string_view prefs_folder,
                                   const SupportFolder& target, std::string_view short_label,
                                   std::string_view version, const PrefsCopyTexts& texts);

}  // namespace caseloom
