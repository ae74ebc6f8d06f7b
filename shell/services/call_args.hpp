#pragma once
// Reading the arguments of the shell's own commands. Errors read
// "invalid args `<key>` for command `<command>`: <reason>".
#include "platform/result.hpp"
#include "shell/call.hpp"

#include <concepts>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace caseloom::shell::services {

// An integer argument read by its JSON kind, signed or unsigned, so that no value wraps: the
// number when `value` is a whole number within T's range, else nothing.
template <std::integral T>
std::optional<T> integer_within(const nlohmann::json& value) {
    if (value.is_number_unsigned()) {
        const auto number = value.get<std::uint64_t>();
        if (std::in_range<T>(number)) return static_cast<T>(number);
    } else if (value.is_number_integer()) {
        const auto number = value.get<std::int64_t>();
        if (std::in_range<T>(number)) return static_cast<T>(number);
    }
    return std::nullopt;
}

class CallArgs {
  public:
    CallArgs(const Call& call, std::string_view command) : call_(call), command_(command) {}

    // The member, or an error when it is missing (or the call carried bytes).
    result<const nlohmann::json*> required(std::string_view key) const;
    // The member, or nothing when it is missing or null.
    const nlohmann::json* optional(std::string_view key) const;

    result<std::string> string(std::string_view key) const;
    result<std::optional<std::string>> optional_string(std::string_view key) const;
    result<std::vector<std::string>> strings(std::string_view key) const;
    result<std::uint32_t> u32(std::string_view key) const;
    result<std::int32_t> optional_i32(std::string_view key, std::int32_t fallback) const;

    std::string error(std::string_view key, std::string_view reason) const;

  private:
    const Call& call_;
    std::string_view command_;
};

}  // namespace caseloom::shell::services
