#include "src/commands/report_name.hpp"
#include "tests/support/scoped_env.hpp"
#include "tests/support/temp_tree.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>

namespace caseloom {
namespace {

namespace fs = std::filesystem;
using testing::ScopedEnv;
using testing::TempTree;

TEST(DayWithOrdinal, SuffixFollowsTheNumberNotItsLastDigit) {
    const struct {
        std::uint32_t day;
        const char* text;
    } cases[] = {
        {1, "1st"},   {2, "2nd"},   {3, "3rd"},   {4, "4th"},     {11, "11th"}, {12, "12th"},
        {13, "13th"}, {21, "21st"}, {22, "22nd"}, {23, "23rd"},   {24, "24th"}, {30, "30th"},
        {31, "31st"}, {0, "0th"},   {32, "32th"}, {101, "101th"},
    };
    for (const auto& c : cases) EXPECT_EQ(day_with_ordinal(c.day), c.text) << c.day;
}

TEST(TimestampedReportName, IsBuiltFromTheLocalDateAndTime) {
    const struct {
        platform::LocalDateTime local;
        const char* name;
    } cases[] = {
        {{2025, 3, 3, 9, 7}, "_BugReport (March 3rd 2025 - 0907).txt"},
        {{2023, 12, 12, 23, 59}, "_BugReport (December 12th 2023 - 2359).txt"},
        {{2024, 6, 21, 0, 5}, "_BugReport (June 21st 2024 - 0005).txt"},
        {{2024, 10, 22, 14, 30}, "_BugReport (October 22nd 2024 - 1430).txt"},
        {{2026, 1, 1, 0, 0}, "_BugReport (January 1st 2026 - 0000).txt"},
        {{999, 2, 28, 7, 0}, "_BugReport (February 28th 0999 - 0700).txt"},
    };
    for (const auto& c : cases) EXPECT_EQ(timestamped_report_name(c.local), c.name);
}

// A bug report whose last-write time is the given UTC moment.
std::string report_written_at(const TempTree& tree, std::time_t utc_seconds) {
    const std::string path = tree.file("_BugReport.txt", "report");
    const timespec times[2] = {{utc_seconds, 0}, {utc_seconds, 0}};
    EXPECT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    return path;
}

TEST(TimestampedReportName, UsesTheOffsetInForceAtTheLastWriteTime) {
    TempTree tree;
    ScopedEnv tz("TZ");
    const struct {
        const char* zone;
        std::time_t utc;  // seconds since 1970 (UTC)
        const char* name;
    } cases[] = {
        // Seconds are dropped, not rounded.
        {"UTC", 1740992879, "_BugReport (March 3rd 2025 - 0907).txt"},  // 09:07:59
        // Just after midnight is hour 00, not 24.
        {"UTC", 1718928030, "_BugReport (June 21st 2024 - 0000).txt"},  // 00:00:30
        // Berlin: clocks go from 02:00 CET to 03:00 CEST on 30 March 2025 (01:00 UTC).
        {"Europe/Berlin", 1743296340, "_BugReport (March 30th 2025 - 0159).txt"},  // 00:59 UTC
        {"Europe/Berlin", 1743296400, "_BugReport (March 30th 2025 - 0300).txt"},  // 01:00 UTC
        // A winter and a summer moment at the same UTC clock time differ by the offset.
        {"Europe/Berlin", 1736938800, "_BugReport (January 15th 2025 - 1200).txt"},  // 11:00 UTC
        {"Europe/Berlin", 1752577200, "_BugReport (July 15th 2025 - 1300).txt"},     // 11:00 UTC
        // New York: 01:30 happens twice on 3 November 2024, first EDT then EST.
        {"America/New_York", 1730611800, "_BugReport (November 3rd 2024 - 0130).txt"},  // 05:30Z
        {"America/New_York", 1730615400, "_BugReport (November 3rd 2024 - 0130).txt"},  // 06:30Z
        // The same moment on a machine elsewhere is another day.
        {"America/New_York", 1718928030, "_BugReport (June 20th 2024 - 2000).txt"},
    };
    for (const auto& c : cases) {
        tz.set(c.zone);
        const auto name = timestamped_report_name_of(report_written_at(tree, c.utc));
        ASSERT_TRUE(name && *name) << (name ? name->error() : "no metadata");
        EXPECT_EQ(**name, c.name) << c.zone << " " << c.utc;
    }
}

TEST(TimestampedReportName, FarTimesGetTheirOwnYearOrNoName) {
    // The in-memory file system keeps times far beyond those a disk keeps.
    std::string folder = "/dev/shm/caseloom-report-XXXXXX";
    if (!fs::is_directory("/dev/shm") || ::mkdtemp(folder.data()) == nullptr)
        GTEST_SKIP() << "no /dev/shm here";
    ScopedEnv tz("TZ", "UTC");
    const std::string report = folder + "/_BugReport.txt";
    std::ofstream(report) << "report";
    const struct {
        std::int64_t utc;
        std::optional<std::string> name;  // none: the time has no local date
    } cases[] = {
        {10427905500, "_BugReport (June 13th 2300 - 0825).txt"},
        {-10095408060, "_BugReport (February 1st 1650 - 2359).txt"},
        {253402300799, "_BugReport (December 31st 9999 - 2359).txt"},
        {std::int64_t{1} << 62, std::nullopt},
    };
    for (const auto& c : cases) {
        const timespec times[2] = {{c.utc, 0}, {c.utc, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, report.c_str(), times, 0), 0);
        const auto name = timestamped_report_name_of(report);
        ASSERT_TRUE(name.has_value()) << c.utc;
        if (c.name)
            EXPECT_EQ(name->has_value() ? **name : "no name: " + name->error(), *c.name);
        else
            EXPECT_EQ(name->error(), "Value too large for defined data type (os error 75)");
    }
    fs::remove_all(folder);
}

TEST(TimestampedReportName, AReportThatCannotBeReadHasNoName) {
    TempTree tree;
    // No name and no error: without metadata no stamped copy is tried.
    EXPECT_FALSE(timestamped_report_name_of(tree.at("missing.txt")).has_value());
}

}  // namespace
}  // namespace caseloom
