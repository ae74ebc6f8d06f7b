/*
 * Checks that to_local turns a file's stored modification time into the right calendar date and
 * time, and that it reports an error for instants with no representable year. The fixture makes a
 * scratch folder under /dev/shm, stamps files there with chosen times through utimensat, and reads
 * them back with last_write_time before converting. TZ is set to UTC, so the expected values are
 * plain UTC dates.
 */
#include "platform/files.hpp"
#include "platform/local_time.hpp"
#include "tests/support/scoped_env.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <string>

namespace caseloom::platform {
namespace {

namespace fs = std::filesystem;

// A file in a folder of the in-memory file system, whose times span far more than a disk's.
class FarTimes : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp rewrites the XXXXXX in place, so afterwards pattern names the folder it created.
        std::string pattern = "/dev/shm/caseloom-times-XXXXXX";
        if (!fs::is_directory("/dev/shm") || ::mkdtemp(pattern.data()) == nullptr)
            GTEST_SKIP() << "no /dev/shm here";
        folder_ = pattern;
    }
    void TearDown() override {
        // folder_ stays empty when SetUp skipped, so nothing is removed then.
        if (!folder_.empty()) fs::remove_all(folder_);
    }
    // A file last written at `seconds` after 1970 (UTC), or nothing when this system cannot
    // store that time.
    std::optional<fs::path> written_at(std::int64_t seconds) {
        const fs::path file = folder_ / std::to_string(seconds);
        std::ofstream(file) << "x";
        const timespec times[2] = {{seconds, 0}, {seconds, 0}};
        struct stat info {};
        // Both the access and the modification time are set. Reading the time back catches file
        // systems that accept the call but clamp or round the value, and those cases give nullopt
        // instead of a wrong file.
        if (::utimensat(AT_FDCWD, file.c_str(), times, 0) != 0 ||
            ::stat(file.c_str(), &info) != 0 || info.st_mtim.tv_sec != seconds)
            return std::nullopt;
        return file;
    }
    fs::path folder_;
    testing::ScopedEnv tz{"TZ", "UTC"};
};

TEST_F(FarTimes, EveryTimeAFileCarriesGivesItsOwnLocalDate) {
    const struct {
        std::int64_t seconds;
        LocalDateTime local;
    } cases[] = {
        {10427905500, {2300, 6, 13, 8, 25}},
        {-10095408060, {1650, 2, 1, 23, 59}},
        {253402300799, {9999, 12, 31, 23, 59}},
        {0, {1970, 1, 1, 0, 0}},
    };
    for (const auto& c : cases) {
        const auto file = written_at(c.seconds);
        // A skip ends the whole test, so the cases after one that cannot be stored are not checked
        // either.
        if (!file) GTEST_SKIP() << "this file system cannot store " << c.seconds;
        const auto written = platform::last_write_time(*file);
        ASSERT_TRUE(written) << written.error();
        const auto local = to_local(*written);
        ASSERT_TRUE(local) << local.error();
        EXPECT_EQ(
            (std::array{local->year, local->month, local->day, local->hour, local->minute}),
            (std::array{c.local.year, c.local.month, c.local.day, c.local.hour, c.local.minute}))
            << c.seconds;
    }
}

TEST(LocalTime, ATimeWithoutALocalYearIsAnError) {
    const testing::ScopedEnv tz("TZ", "UTC");
    // Each value lies far beyond any year to_local can give. It must fail with the system's
    // overflow text rather than return a wrapped date.
    for (const auto seconds : {std::numeric_limits<std::int64_t>::max(),
                               std::numeric_limits<std::int64_t>::min(), std::int64_t{1} << 62})
        EXPECT_EQ(to_local(std::chrono::sys_seconds(std::chrono::seconds(seconds))).error(),
                  "Value too large for defined data type (os error 75)")
            << seconds;
}

}  // namespace
}  // namespace caseloom::platform
