/*
 * Converts between FILETIME's split 64-bit tick count and system_clock time points by adding or
 * removing the epoch offset.
 */
#pragma once
// FILETIME, which counts 100 ns steps from 1601-01-01 UTC, and the system clock.
#include <windows.h>

#include <chrono>
#include <cstdint>

namespace caseloom::platform {

using FileTimeTicks = std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>;
// The seconds between the two epochs, in 100 ns ticks.
inline constexpr FileTimeTicks unix_epoch_in_file_time{116444736000000000};

inline std::chrono::system_clock::time_point from_file_time(FILETIME time) {
    // The high word is cast before shifting into the upper 32 bits, so no bits are lost; the low
    // word is OR'd in.
    const FileTimeTicks ticks((static_cast<std::int64_t>(time.dwHighDateTime) << 32) |
                              time.dwLowDateTime);
    return std::chrono::system_clock::time_point(
        std::chrono::duration_cast<std::chrono::system_clock::duration>(ticks -
                                                                        unix_epoch_in_file_time));
}

inline FILETIME to_file_time(std::chrono::system_clock::time_point time) {
    const auto ticks = (std::chrono::duration_cast<FileTimeTicks>(time.time_since_epoch()) +
                        unix_epoch_in_file_time)
                           .count();
    // Split back into the low and high 32-bit halves.
    return {static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
}

}  // namespace caseloom::platform
