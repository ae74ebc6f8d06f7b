// The opener's URL patterns: any pattern against any URL, and the program's own opener scope.
// Case of scheme and host never changes the outcome, and a URL with a control character is
// never allowed.
#include "fuzz_input.hpp"
#include "shell/core/origin.hpp"
#include "shell/core/scopes.hpp"
#include "shell/core/url_pattern.hpp"
#include "src/context/app_context.hpp"

#include <algorithm>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace caseloom;
    static const shell::AppContext context = context::build_app_context();
    static const shell::CommandScopes opener = [] {
        const shell::CallSource page{"main", "main", std::string(shell::embedded_origin)};
        const auto matching = shell::check_call(context.grants, "plugin:opener|open_url", page);
        return shell::scopes_for(context.grants, "plugin:opener|open_url", *matching);
    }();
    const auto [pattern, url] = fuzz::split_once(fuzz::as_text(data, size), '\n');
    const bool matched = shell::url_matches_pattern(pattern, url);
    const std::string lowered = shell::with_lower_case_scheme_and_host(url);
    fuzz::require(lowered.size() == url.size());
    fuzz::require(shell::url_matches_pattern(pattern, lowered) == matched);
    const bool has_control = std::ranges::any_of(url, [](char c) {
        return static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) == 0x7f;
    });
    const bool opened = shell::check_open_url(opener, url).has_value();
    fuzz::require(!(has_control && (matched || opened)));
    return 0;
}
