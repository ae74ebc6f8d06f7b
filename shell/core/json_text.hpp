#pragma once
// The shell's JSON text writer: the exact escapes that every answer and event payload uses.
#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

namespace caseloom::shell::json {

// Appends `text` as a JSON string: `"` and `\` escaped with a backslash, U+0008/09/0A/0C/0D as
// \b \t \n \f \r, other characters below U+0020 as \u00xx (lowercase hex), all else unchanged.
void append_string(std::string& out, std::string_view text);

// `text` written as a JSON string.
std::string quote(std::string_view text);

// `text` between double quotation marks for a message that names it: escaped as `append_string`
// does, and every other control character too (U+007F–U+009F as \u00xx), so that none reaches
// the reader raw.
std::string quote_escaping_controls(std::string_view text);

// `value` as compact JSON text, invalid UTF-8 in its strings replaced by U+FFFD (what
// nlohmann's dump(-1, ' ', false, replace) writes), walked without recursion so that no depth
// of nesting can exhaust a stack.
std::string write(const nlohmann::json& value);

}  // namespace caseloom::shell::json
