#include "platform/local_time.hpp"

#include <ctime>

namespace caseloom::platform {

LocalDateTime to_local(std::chrono::system_clock::time_point time) {
    const std::time_t seconds =
        std::chrono::system_clock::to_time_t(std::chrono::floor<std::chrono::seconds>(time));
    // localtime_r applies the zone's rules for that moment; tzset picks up a changed TZ.
    ::tzset();
    std::tm local{};
    ::localtime_r(&seconds, &local);
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min};
}

}  // namespace caseloom::platform
