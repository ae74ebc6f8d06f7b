/*
 * Copies one file into an open folder under two names, first the plain one and then the one
 * stamped from the source's timestamp, and reports each outcome apart so that one failure never
 * hides the other. The copy goes through the open folder, but the returned path is only
 * `target_dir` joined with the name, so both must name the same folder.
 */
#include "src/commands/bug_report_copy.hpp"

#include "platform/paths.hpp"
#include "src/commands/report_name.hpp"
#include "src/commands/support_layout.hpp"

namespace caseloom {
namespace {

result<std::string> copy_as(const std::string& source, const platform::Folder& target,
                            const std::string& target_dir, const std::string& name) {
    if (auto copied = target.copy_file_in(source, name); !copied)
        return std::unexpected(std::move(copied.error()));
    return platform::join_path(target_dir, name);
}

}  // namespace

BugReportCopies copy_bug_report_twice(const std::string& source, const platform::Folder& target,
                                      const std::string& target_dir) {
    BugReportCopies copies{
        .plain = copy_as(source, target, target_dir, std::string(support_layout::bug_report_copy)),
        .stamped = std::nullopt,
    };
    if (const auto name = timestamped_report_name_of(source)) {
        if (*name)
            copies.stamped = copy_as(source, target, target_dir, **name);
        else
            copies.stamped = std::unexpected(name->error());
    }
    return copies;
}

}  // namespace caseloom
