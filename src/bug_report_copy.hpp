#pragma once
// The bug report goes into the support folder twice: as "_BugReport.txt" and under the name
// stamped with its last-write time.
#include "platform/result.hpp"
#include "src/support_folder.hpp"

#include <expected>
#include <optional>
#include <string>

namespace caseloom {

// Each copy's path in the support folder, or why it failed.
struct BugReportCopies {
    result<std::string> plain;
    // Absent when the report's metadata could not be read again: no stamped copy was tried.
    std::optional<result<std::string>> stamped;
};

// Copies `source` (known to exist) into the support folder `target` under both names, replacing
// files of those names. A failed plain copy does not stop the stamped one.
BugReportCopies copy_bug_report_twice(const std::string& source, const SupportFolder& target);

}  // namespace caseloom
