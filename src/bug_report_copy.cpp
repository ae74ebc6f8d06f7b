/*
 * Copies one file into a support folder under two names through one helper, which checks that the
 * folder is writable, joins the name to the folder's path and copies. Each copy's outcome is kept
 * apart, so one failure never hides the other.
 */
#include "src/bug_report_copy.hpp"

#include "platform/files.hpp"
#include "platform/paths.hpp"
#include "src/report_name.hpp"
#include "src/support_layout.hpp"

namespace caseloom {
namespace {

result<std::string> copy_as(const std::string& source, const SupportFolder& target,
                            const std::string& name) {
    if (auto writable = target.writable(); !writable)
        return std::unexpected(std::move(writable.error()));
    std::string copy = platform::join_path(target.path, name);
    if (auto copied = platform::copy_file(source, copy); !copied)
        return std::unexpected(std::move(copied.error()));
    return copy;
}

}  // namespace

BugReportCopies copy_bug_report_twice(const std::string& source, const SupportFolder& target) {
    BugReportCopies copies{
        .plain = copy_as(source, target, std::string(support_layout::bug_report_copy)),
        .stamped = std::nullopt,
    };
    // An empty optional from the name lookup leaves `stamped` absent; a held error is stored as
    // the stamped copy's failure.
    if (const auto name = timestamped_report_name_of(source)) {
        if (*name)
            copies.stamped = copy_as(source, target, **name);
        else
            copies.stamped = std::unexpected(name->error());
    }
    return copies;
}

}  // namespace caseloom
