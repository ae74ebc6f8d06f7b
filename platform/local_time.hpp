#pragma once
// Local time by the system's time-zone rules for that moment, daylight saving included.
#include "platform/result.hpp"

#include <chrono>

namespace caseloom::platform {

struct LocalDateTime {
    int year;
    int month;   // 1..12
    int day;     // 1..31
    int hour;    // 0..23
    int minute;  // 0..59
};

// The local date and time of `time`; the system's error when it cannot give one (a year beyond
// what it counts).
result<LocalDateTime> to_local(std::chrono::sys_seconds time);

}  // namespace caseloom::platform
