// Glob patterns against texts: our matcher equals the C library's fnmatch wherever fnmatch can
// see the whole text (no NUL bytes), and a pattern that compiles matches without recursion.
#include "fuzz_input.hpp"
#include "shell/core/glob_pattern.hpp"

#include <fnmatch.h>

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace caseloom;
    const auto [pattern, text] = fuzz::split_once(fuzz::as_text(data, size), '\n');
    const auto compiled = shell::GlobPattern::compile(pattern);
    if (!compiled) return 0;
    const bool ours = compiled->matches(text);
    if (pattern.find('\0') == std::string_view::npos && text.find('\0') == std::string_view::npos) {
        const std::string p(pattern);
        const std::string t(text);
        fuzz::require(ours == (::fnmatch(p.c_str(), t.c_str(), 0) == 0));
    }
    return 0;
}
