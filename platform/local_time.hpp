#pragma once
// Local time by the system's time-zone rules for that moment, daylight saving included.
#include <chrono>

namespace caseloom::platform {

struct LocalDateTime {
    int year;
    int month;   // 1..12
    int day;     // 1..31
    int hour;    // 0..23
    int minute;  // 0..59
};

LocalDateTime to_local(std::chrono::system_clock::time_point time);

}  // namespace caseloom::platform
