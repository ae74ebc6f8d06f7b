#pragma once
// The project's one error alias: a value, or the error text that the caller shows or reports.
// It sits at the root namespace so that every layer spells it alike; `result<>` is success or
// the error text.
#include <expected>
#include <string>

namespace caseloom {

template <class T = void>
using result = std::expected<T, std::string>;

}  // namespace caseloom
