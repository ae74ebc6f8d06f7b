#pragma once
// Reading a call's arguments, for the shell's own commands and the program's alike. Every error
// reads "invalid args `<key>` for command `<command>`: <reason>".
#include "platform/result.hpp"
#include "shell/core/call.hpp"

#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace caseloom::shell {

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

// How the reason for a member that is not there reads: briefly ("missing required key", "the
// call carried raw bytes"), or naming the command and the key as the program's commands do
// ("command <command> missing required key <key>", "command <command> expected a value for key
// <key> but the IPC call used a bytes payload").
enum class MissingMemberText { brief, naming_command };

class CallArgs {
  public:
    CallArgs(const Call& call, std::string_view command,
             MissingMemberText missing_text = MissingMemberText::brief)
        : call_(call), command_(command), missing_text_(missing_text) {}

    std::string error(std::string_view key, std::string_view reason) const;

    // The member, null included, or an error when it is missing (or the call carried bytes).
    result<const nlohmann::json*> member(std::string_view key) const;
    // The member, or an error when it is missing, null (or the call carried bytes).
    result<const nlohmann::json*> required(std::string_view key) const;
    // The member, or nothing when it is missing or null.
    const nlohmann::json* optional(std::string_view key) const;

    result<std::string> string(std::string_view key) const;
    result<std::optional<std::string>> optional_string(std::string_view key) const;
    result<std::vector<std::string>> strings(std::string_view key) const;
    result<std::uint32_t> u32(std::string_view key) const;
    result<std::int32_t> optional_i32(std::string_view key, std::int32_t fallback) const;

  private:
    const nlohmann::json* find(std::string_view key) const;
    std::string missing(std::string_view key) const;

    const Call& call_;
    std::string_view command_;
    MissingMemberText missing_text_;
};

}  // namespace caseloom::shell
