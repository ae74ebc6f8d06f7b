/*
 * Converts seconds since the Unix epoch to a local date and minute with the C library's
 * localtime_r. It gives the system's error text when the moment cannot be converted.
 */
#include "platform/local_time.hpp"

#include "platform/error_text.hpp"

#include <cerrno>
#include <ctime>
#include <limits>

namespace caseloom::platform {

result<LocalDateTime> to_local(std::chrono::sys_seconds time) {
    static_assert(sizeof(std::time_t) >= sizeof(std::chrono::seconds::rep));
    const auto moment = static_cast<std::time_t>(time.time_since_epoch().count());
    // localtime_r applies the zone's rules for that moment; tzset picks up a changed TZ.
    ::tzset();
    std::tm local{};
    errno = 0;
    if (::localtime_r(&moment, &local) == nullptr)
        return std::unexpected(os_error_text(errno != 0 ? errno : EOVERFLOW));
    // tm_year counts from 1900, so adding 1900 to a year near INT_MAX would overflow; such a year
    // is reported as EOVERFLOW.
    if (local.tm_year > std::numeric_limits<int>::max() - 1900)
        return std::unexpected(os_error_text(EOVERFLOW));
    return LocalDateTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                         local.tm_min};
}

}  // namespace caseloom::platform
