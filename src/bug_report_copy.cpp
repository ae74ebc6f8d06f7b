#include "src/bug_report_copy.hpp"

#include "platform/files.hpp"
#include "platform/paths.hpp"
#include "src/report_name.hpp"
#include "src/support_layout.hpp"

namespace caseloom {

BugReportCopies copy_bug_report_twice(const std::filesystem::path& source,
                                      const std::filesystem::path& target_dir) {
    BugReportCopies copies;
    copies.plain_path = platform::join_path(target_dir.native(), support_layout::bug_report_copy);
    copies.plain = platform::copy_file(source, copies.plain_path);
    if (const auto name = timestamped_report_name_of(source)) {
        copies.stamped_path = platform::join_path(target_dir.native(), *name);
        copies.stamped = platform::copy_file(source, *copies.stamped_path);
    }
    return copies;
}

}  // namespace caseloom
