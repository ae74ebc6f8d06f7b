#pragma once
// JSON text from outside the program (a page's call, the harness's arguments), read with a
// bound on nesting: nothing deeper ever reaches the code that walks values.
#include "platform/result.hpp"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <expected>
#include <string_view>

namespace caseloom::shell::json {

// Far beyond any call's arguments; low enough that walking a value never strains a stack.
inline constexpr std::size_t max_depth = 1024;

// The value, or why `text` is not one: the parser's message ("parse error at line 1, column
// 5: …"), or "nested deeper than 1024 levels".
result<nlohmann::json> read(std::string_view text);

}  // namespace caseloom::shell::json
