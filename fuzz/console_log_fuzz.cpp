// The search of a console log for the preferences folder, on any text made valid: what it finds
// is part of the log, trimmed, on one line.
#include "fuzz_input.hpp"
#include "platform/utf8.hpp"
#include "src/commands/console_log.hpp"

#include <functional>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace caseloom;
    const std::string log = platform::to_valid_utf8(fuzz::as_text(data, size));
    const auto folder = find_reported_prefs_folder(log);
    if (!folder) return 0;
    const std::less_equal<const char*> not_after;
    fuzz::require(not_after(log.data(), folder->data()) &&
                  not_after(folder->data() + folder->size(), log.data() + log.size()));
    fuzz::require(folder->find('\n') == std::string_view::npos);
    fuzz::require(log.find(prefs_line_prefix) != std::string::npos);
    return 0;
}
