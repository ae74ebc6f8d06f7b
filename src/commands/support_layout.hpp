#pragma once
// Where things are inside a preferences folder and what the copies are called in the support
// folder; the collection and the delayed check both use them.
#include <string>
#include <string_view>

namespace caseloom::support_layout {

// Inside a preferences folder; each is joined as one piece, forward slash included.
inline constexpr std::string_view built_in_log_source = "lumatrace/log";
inline constexpr std::string_view bug_report_source = "_bugreports/_BugReport.txt";

// Inside the support folder.
inline constexpr std::string_view bug_report_copy = "_BugReport.txt";

inline std::string built_in_log_copy(std::string_view short_label, std::string_view version) {
    return std::string(short_label) + " " + std::string(version) + " Built In Lumatrace Log";
}

inline std::string console_log(std::string_view short_label, std::string_view version) {
    return std::string(short_label) + " " + std::string(version) + " Console Log.txt";
}

}  // namespace caseloom::support_layout
