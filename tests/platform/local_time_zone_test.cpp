#include "platform/local_time.hpp"

#include <gtest/gtest.h>

#include <array>
#include <chrono>

namespace caseloom::platform {
namespace {

// The test runs in the zone of Berlin (ctest sets TZ): its clocks went forward on 2026-03-29 at
// 01:00 UTC and back on 2026-10-25 at 01:00 UTC.
TEST(LocalTime, FollowsTheZonesRulesAcrossDaylightSavingSwitches) {
    using namespace std::chrono;
    struct Case {
        sys_seconds utc;
        LocalDateTime local;
    };
    const Case cases[] = {
        {sys_days{2026y / 1 / 15} + 12h, {2026, 1, 15, 13, 0}},
        {sys_days{2026y / 3 / 29} + 59min, {2026, 3, 29, 1, 59}},
        {sys_days{2026y / 3 / 29} + 1h, {2026, 3, 29, 3, 0}},
        {sys_days{2026y / 7 / 1} + 22h + 30min, {2026, 7, 2, 0, 30}},
        {sys_days{2026y / 10 / 25} + 59min, {2026, 10, 25, 2, 59}},
        {sys_days{2026y / 10 / 25} + 1h, {2026, 10, 25, 2, 0}},
        {sys_days{2026y / 12 / 31} + 23h + 30min, {2027, 1, 1, 0, 30}},
    };
    for (const auto& c : cases) {
        const auto local = to_local(c.utc + 30s);
        ASSERT_TRUE(local) << local.error();
        EXPECT_EQ(
            (std::array{local->year, local->month, local->day, local->hour, local->minute}),
            (std::array{c.local.year, c.local.month, c.local.day, c.local.hour, c.local.minute}))
            << c.utc.time_since_epoch().count();
    }
}

}  // namespace
}  // namespace caseloom::platform
