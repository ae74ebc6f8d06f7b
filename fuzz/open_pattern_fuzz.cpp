// The shell plug-in's open pattern: any pattern against any target compiles or not and
// searches in one pass; the configured pattern ".*" accepts exactly the targets without a line
// feed.
#include "fuzz_input.hpp"
#include "shell/core/regex_pattern.hpp"
#include "shell/core/scopes.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace caseloom;
    const std::string_view input = fuzz::as_text(data, size);
    fuzz::require(shell::is_open_target_allowed(".*", input) ==
                  (input.find('\n') == std::string_view::npos));
    const auto [pattern, target] = fuzz::split_once(input, '\n');
    const auto compiled = shell::RegexPattern::compile(pattern);
    if (!compiled) return 0;
    const bool found = compiled->search(target);
    // A part that matches is still there when the text grows around it.
    if (found)
        fuzz::require(compiled->search("\n" + std::string(target) + "\n") ||
                      pattern.find_first_of("^$") != std::string_view::npos);
    return 0;
}
