#pragma once
// The name under which the bug report is copied a second time, stamped with its last-write time.
#include "platform/local_time.hpp"
#include "platform/result.hpp"

#include <cstdint>
#include <expected>
#include <optional>
#include <string>

namespace caseloom {

// The day followed by its English ordinal suffix: 1st, 2nd, 3rd, 4th … 11th, 12th, 13th … 21st.
std::string day_with_ordinal(std::uint32_t day);

// "_BugReport (<Month> <day_with_ordinal> <yyyy> - <HHMM>).txt"; seconds are dropped.
std::string timestamped_report_name(const platform::LocalDateTime& local);

// The stamped name for the report at `report`, from its last-write time (links followed) in
// local time. Nothing when its metadata cannot be read (no stamped copy is then tried); the error
// when that time has no local date here (the stamped copy then fails).
std::optional<result<std::string>> timestamped_report_name_of(const std::string& report);

}  // namespace caseloom
