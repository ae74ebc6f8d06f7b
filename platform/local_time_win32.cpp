#include "platform/local_time.hpp"

#include "platform/error_text.hpp"
#include "platform/file_time_win32.hpp"

#include <windows.h>

namespace caseloom::platform {

result<LocalDateTime> to_local(std::chrono::sys_seconds time) {
    // FILETIME counts from 1601 up to 2^63 steps; SYSTEMTIME ends with the year 30827.
    constexpr std::int64_t first = -unix_epoch_in_file_time.count() / 10'000'000;
    constexpr std::int64_t last = (INT64_MAX - unix_epoch_in_file_time.count()) / 10'000'000;
    const std::int64_t seconds = time.time_since_epoch().count();
    if (seconds < first || seconds > last)
        return std::unexpected(os_error_text(ERROR_INVALID_PARAMETER));
    const FILETIME file_time = to_file_time(time);
    SYSTEMTIME utc{};
    if (!::FileTimeToSystemTime(&file_time, &utc)) return std::unexpected(last_os_error_text());
    // The zone's rules of that year, daylight saving included. (The ...Ex form, which takes
    // the dynamic zone, is missing from some Windows API layers.)
    TIME_ZONE_INFORMATION zone{};
    SYSTEMTIME local = utc;
    if (::GetTimeZoneInformationForYear(utc.wYear, nullptr, &zone))
        ::SystemTimeToTzSpecificLocalTime(&zone, &utc, &local);
    return LocalDateTime{local.wYear, local.wMonth, local.wDay, local.wHour, local.wMinute};
}

}  // namespace caseloom::platform
