#include "platform/local_time.hpp"

#include "platform/file_time_win32.hpp"

#include <windows.h>

namespace caseloom::platform {

LocalDateTime to_local(std::chrono::system_clock::time_point time) {
    const FILETIME file_time = to_file_time(std::chrono::floor<std::chrono::seconds>(time));
    SYSTEMTIME utc{};
    ::FileTimeToSystemTime(&file_time, &utc);
    // The zone's rules of that year, daylight saving included. (The ...Ex form, which takes
    // the dynamic zone, is missing from some Windows API layers.)
    TIME_ZONE_INFORMATION zone{};
    SYSTEMTIME local = utc;
    if (::GetTimeZoneInformationForYear(utc.wYear, nullptr, &zone))
        ::SystemTimeToTzSpecificLocalTime(&zone, &utc, &local);
    return {local.wYear, local.wMonth, local.wDay, local.wHour, local.wMinute};
}

}  // namespace caseloom::platform
