#pragma once
// Reading the arguments of the shell's own commands. Errors read
// "invalid args `<key>` for command `<command>`: <reason>".
#include "platform/result.hpp"
#include "shell/call.hpp"

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace caseloom::shell::services {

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
