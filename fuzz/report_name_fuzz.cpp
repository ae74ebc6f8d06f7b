// The stamped name of the bug report for any local date and time the conversion can give (any
// year, the fields within their ranges) and for any file time in whole seconds, and the ordinal
// day of any number.
#include "fuzz_input.hpp"
#include "platform/local_time.hpp"
#include "src/commands/report_name.hpp"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

// The next four bytes of the input as a number, zero past its end.
std::uint32_t take_u32(const std::uint8_t*& data, std::size_t& size) {
    std::uint32_t value = 0;
    const std::size_t taken = std::min(size, sizeof value);
    std::memcpy(&value, data, taken);
    data += taken;
    size -= taken;
    return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace caseloom;
    const auto year = static_cast<std::int32_t>(take_u32(data, size));
    const std::uint32_t fields = take_u32(data, size);
    const std::uint32_t day = take_u32(data, size);
    const platform::LocalDateTime local{
        year, static_cast<int>(fields % 12) + 1, static_cast<int>(fields / 12 % 31) + 1,
        static_cast<int>(fields / 372 % 24), static_cast<int>(fields / 8928 % 60)};
    const std::string name = timestamped_report_name(local);
    fuzz::require(name.starts_with("_BugReport (") && name.ends_with(").txt"));
    if (year >= 0 && year <= 9999) {
        char stamp[32];
        std::snprintf(stamp, sizeof stamp, " %04d - %02d%02d).txt", year, local.hour, local.minute);
        fuzz::require(name.ends_with(stamp));
    }
    std::int64_t seconds = take_u32(data, size);
    seconds = seconds << 32 | take_u32(data, size);
    if (const auto converted =
            platform::to_local(std::chrono::sys_seconds(std::chrono::seconds(seconds))))
        fuzz::require(timestamped_report_name(*converted).starts_with("_BugReport ("));
    const std::string ordinal = day_with_ordinal(day);
    fuzz::require(ordinal.starts_with(std::to_string(day)) &&
                  ordinal.size() == std::to_string(day).size() + 2);
    return 0;
}
