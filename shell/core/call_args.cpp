/*
 * Reads typed arguments from a call's JSON object and turns each absence or wrong type into a
 * message that names the key and the command. find gives the raw member, and optional drops an
 * explicit null. member and required refuse bytes payloads and add the missing-key error; required
 * also treats null as missing, member does not. The typed readers are built on required or
 * optional.
 */
#include "shell/core/call_args.hpp"

namespace caseloom::shell {

// With key "path", command "open" and reason "expected a string", the result is "invalid args
// `path` for command `open`: expected a string".
std::string CallArgs::error(std::string_view key, std::string_view reason) const {
    std::string text = "invalid args `";
    text.append(key).append("` for command `").append(command_).append("`: ").append(reason);
    return text;
}

const nlohmann::json* CallArgs::find(std::string_view key) const {
    const auto& args = call_.args();
    // Arguments that are not an object, such as an array, or the null given for bytes, have no
    // members.
    if (!args.is_object()) return nullptr;
    const auto member = args.find(key);
    return member == args.end() ? nullptr : &*member;
}

std::string CallArgs::missing(std::string_view key) const {
    std::string reason;
    // The brief form leaves the key and command out of the reason; error still adds both around
    // it.
    if (missing_text_ == MissingMemberText::brief) {
        reason = call_.has_bytes() ? "the call carried raw bytes" : "missing required key";
    } else if (call_.has_bytes()) {
        reason.append("command ").append(command_).append(" expected a value for key ");
        reason.append(key).append(" but the IPC call used a bytes payload");
    } else {
        reason.append("command ").append(command_).append(" missing required key ").append(key);
    }
    return error(key, reason);
}

result<const nlohmann::json*> CallArgs::member(std::string_view key) const {
    // A bytes payload is refused before any lookup, so its message says raw bytes were sent rather
    // than that a key was missing.
    const auto* found = call_.has_bytes() ? nullptr : find(key);
    if (!found) return std::unexpected(missing(key));
    return found;
}

result<const nlohmann::json*> CallArgs::required(std::string_view key) const {
    // Unlike member, a present but null key counts as missing here.
    const auto* found = call_.has_bytes() ? nullptr : optional(key);
    if (!found) return std::unexpected(missing(key));
    return found;
}

const nlohmann::json* CallArgs::optional(std::string_view key) const {
    const auto* found = find(key);
    return found && !found->is_null() ? found : nullptr;
}

result<std::string> CallArgs::string(std::string_view key) const {
    auto member = required(key);
    if (!member) return std::unexpected(member.error());
    if (!(*member)->is_string()) return std::unexpected(error(key, "expected a string"));
    return (*member)->get<std::string>();
}

result<std::optional<std::string>> CallArgs::optional_string(std::string_view key) const {
    const auto* member = optional(key);
    // An absent or null key gives an empty optional, not an error.
    if (!member) return std::optional<std::string>{};
    if (!member->is_string()) return std::unexpected(error(key, "expected a string"));
    return member->get<std::string>();
}

result<std::vector<std::string>> CallArgs::strings(std::string_view key) const {
    auto member = required(key);
    if (!member) return std::unexpected(member.error());
    if (!(*member)->is_array()) return std::unexpected(error(key, "expected a list of strings"));
    std::vector<std::string> out;
    // One non-string item fails the whole list; no partial list is returned.
    for (const auto& item : **member) {
        if (!item.is_string()) return std::unexpected(error(key, "expected a list of strings"));
        out.push_back(item.get<std::string>());
    }
    return out;
}

result<std::uint32_t> CallArgs::u32(std::string_view key) const {
    auto member = required(key);
    if (!member) return std::unexpected(member.error());
    // Any empty result from integer_within is reported as out of range for unsigned 32 bits.
    const auto number = integer_within<std::uint32_t>(**member);
    if (!number) return std::unexpected(error(key, "expected an unsigned 32-bit number"));
    return *number;
}

result<std::int32_t> CallArgs::optional_i32(std::string_view key, std::int32_t fallback) const {
    const auto* member = optional(key);
    if (!member) return fallback;
    // A non-integer such as 1.5 is rejected here, with a different message from the range check
    // below.
    if (!member->is_number_integer()) return std::unexpected(error(key, "expected a whole number"));
    const auto number = integer_within<std::int32_t>(*member);
    if (!number) return std::unexpected(error(key, "expected a 32-bit number"));
    return *number;
}

}  // namespace caseloom::shell
