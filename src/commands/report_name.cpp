/*
 * Builds the name of the stamped bug-report copy from a local date and time, and finds that time
 * from the report file's last write. For example, 2 March 2024 at 09:05 gives "_BugReport (March
 * 2nd 2024 - 0905).txt".
 */
#include "src/commands/report_name.hpp"

#include "platform/files.hpp"

#include <array>
#include <cstdio>
#include <string_view>

namespace caseloom {
namespace {

constexpr std::array<std::string_view, 12> month_names{
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December"};

// 11, 12 and 13 fall through to "th", as do every day not listed here.
std::string_view ordinal_suffix(std::uint32_t day) {
    switch (day) {
        case 1:
        case 21:
        case 31:
            return "st";
        case 2:
        case 22:
            return "nd";
        case 3:
        case 23:
            return "rd";
        default:
            return "th";
    }
}

}  // namespace

std::string day_with_ordinal(std::uint32_t day) {
    return std::to_string(day) + std::string(ordinal_suffix(day));
}

std::string timestamped_report_name(const platform::LocalDateTime& local) {
    char year_and_time[32];
    std::snprintf(year_and_time, sizeof year_and_time, "%04d - %02d%02d", local.year, local.hour,
                  local.minute);
    // at() throws std::out_of_range for a month outside 1..12, because the month is 1-based and
    // the table is 0-based.
    return "_BugReport (" + std::string(month_names.at(local.month - 1)) + " " +
           day_with_ordinal(static_cast<std::uint32_t>(local.day)) + " " + year_and_time + ").txt";
}

// A missing write time gives nothing, while a failed local conversion gives its error, so callers
// can treat the two cases differently.
std::optional<result<std::string>> timestamped_report_name_of(const std::string& report) {
    const auto written = platform::last_write_time(report);
    if (!written) return std::nullopt;
    const auto local = platform::to_local(*written);
    if (!local) return std::unexpected(local.error());
    return timestamped_report_name(*local);
}

}  // namespace caseloom
