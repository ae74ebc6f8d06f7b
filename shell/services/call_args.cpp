/*
 * Reads typed arguments of a call by key: optional finds a non-null member of the args object,
 * required adds errors for a missing key or a call that carried raw bytes, and each typed reader
 * checks the member's JSON kind before converting. Every error goes through error, which names the
 * key and the command.
 */
#include "shell/services/call_args.hpp"
#include "platform/result.hpp"

namespace caseloom::shell::services {

std::string CallArgs::error(std::string_view key, std::string_view reason) const {
    std::string text = "invalid args `";
    text.append(key).append("` for command `").append(command_).append("`: ").append(reason);
    return text;
}

result<const nlohmann::json*> CallArgs::required(std::string_view key) const {
    // Raw bytes are checked before the lookup, so any key reports the bytes and never "missing".
    if (call_.has_bytes()) return std::unexpected(error(key, "the call carried raw bytes"));
    if (const auto* member = optional(key)) return member;
    return std::unexpected(error(key, "missing required key"));
}

const nlohmann::json* CallArgs::optional(std::string_view key) const {
    const auto& args = call_.args();
    // Args that are not an object have no keys, so every key reads as missing.
    if (!args.is_object()) return nullptr;
    const auto member = args.find(key);
    // A null member counts as missing, e.g. {"path": null} makes required("path") fail and
    // optional_string("path") give nothing.
    return member == args.end() || member->is_null() ? nullptr : &*member;
}

result<std::string> CallArgs::string(std::string_view key) const {
    auto member = required(key);
    if (!member) return std::unexpected(member.error());
    if (!(*member)->is_string()) return std::unexpected(error(key, "expected a string"));
    return (*member)->get<std::string>();
}

result<std::optional<std::string>> CallArgs::optional_string(std::string_view key) const {
    const auto* member = optional(key);
    if (!member) return std::optional<std::string>{};
    if (!member->is_string()) return std::unexpected(error(key, "expected a string"));
    return member->get<std::string>();
}

result<std::vector<std::string>> CallArgs::strings(std::string_view key) const {
    auto member = required(key);
    if (!member) return std::unexpected(member.error());
    if (!(*member)->is_array()) return std::unexpected(error(key, "expected a list of strings"));
    std::vector<std::string> out;
    for (const auto& item : **member) {
        // One item that is not a string fails the whole list; no partial list is returned.
        if (!item.is_string()) return std::unexpected(error(key, "expected a list of strings"));
        out.push_back(item.get<std::string>());
    }
    return out;
}

result<std::uint32_t> CallArgs::u32(std::string_view key) const {
    auto member = required(key);
    if (!member) return std::unexpected(member.error());
    // integer_within rejects floats and values out of range, e.g. -1 or 4294967296 both give this
    // error.
    const auto number = integer_within<std::uint32_t>(**member);
    if (!number) return std::unexpected(error(key, "expected an unsigned 32-bit number"));
    return *number;
}

result<std::int32_t> CallArgs::optional_i32(std::string_view key, std::int32_t fallback) const {
    const auto* member = optional(key);
    // A missing or null key gives the fallback; only a present value is checked.
    if (!member) return fallback;
    // Checked before the range so that 1.5 reports "whole number" while 3000000000 reports
    // "32-bit".
    if (!member->is_number_integer()) return std::unexpected(error(key, "expected a whole number"));
    const auto number = integer_within<std::int32_t>(*member);
    if (!number) return std::unexpected(error(key, "expected a 32-bit number"));
    return *number;
}

}  // namespace caseloom::shell::services
