#pragma once
// The bug report goes into the support folder twice: as "_BugReport.txt" and under the name
// stamped with its last-write time.
#include "platform/result.hpp"

#include <expected>
#include <filesystem>
#include <optional>
#include <string>

namespace caseloom {

struct BugReportCopies {
    std::filesystem::path plain_path;
    result<void> plain;
    // Absent when the report's metadata could not be read again: no stamped copy was tried.
    std::optional<std::filesystem::path> stamped_path;
    result<void> stamped;
};

// Copies `source` (known to exist) into `target_dir` under both names, replacing files of those
// names. A failed plain copy does not stop the stamped one.
BugReportCopies copy_bug_report_twice(const std::filesystem::path& source,
                                      const std::filesystem::path& target_dir);

}  // namespace caseloom
