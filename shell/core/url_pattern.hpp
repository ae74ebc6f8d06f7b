#pragma once
// URL patterns of the opener's scopes: globs (GlobPattern) over URLs, with scheme and host
// compared without regard to case, as URLs define them.
#include <string>
#include <string_view>

namespace caseloom::shell {

// `text` with its scheme and the host of its authority ("scheme://user@host:port/…") in lower
// case; everything else as it is. Text without a scheme stays as it is.
std::string with_lower_case_scheme_and_host(std::string_view text);

// Whether `url` matches the glob `pattern`, both with scheme and host in lower case. A URL that
// holds a control character (U+0000–U+001F, U+007F) matches no pattern, and a pattern that
// does not compile matches nothing.
bool url_matches_pattern(std::string_view pattern, std::string_view url);

}  // namespace caseloom::shell
