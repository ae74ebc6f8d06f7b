#include "src/command_args.hpp"
#include "platform/result.hpp"

#include "platform/paths.hpp"

#include <nlohmann/json.hpp>

namespace caseloom {
namespace {

constexpr std::string_view collect_command = "collect_data_and_launch_app";

std::string argument_error(std::string_view key, const std::string& reason) {
    return "invalid args `" + std::string(key) + "` for command `" + std::string(collect_command) +
           "`: " + reason;
}

// The member under `key`, or the shell's reason why there is none.
result<const nlohmann::json*> find_member(const shell::Call& call, std::string_view key) {
    const std::string command(collect_command);
    if (call.has_bytes())
        return std::unexpected("command " + command + " expected a value for key " +
                               std::string(key) + " but the IPC call used a bytes payload");
    const nlohmann::json& args = call.args();
    if (args.is_object()) {
        const auto member = args.find(key);
        if (member != args.end()) return &*member;
    }
    return std::unexpected("command " + command + " missing required key " + std::string(key));
}

// A version is only ever part of a longer name in the support folder ("ZTL <version> Console
// Log.txt"), so only what would make that name lead elsewhere is refused: a separator of this
// system, or U+0000, where the system would cut the name.
bool is_file_name_version(std::string_view version) {
    return version.find_first_of(platform::native_separators) == std::string_view::npos &&
           version.find('\0') == std::string_view::npos;
}

}  // namespace

result<ZtlInstallation> decode_installation_arg(const shell::Call& call) {
    constexpr std::string_view key = "installation";
    auto member = find_member(call, key);
    if (!member) return std::unexpected(argument_error(key, member.error()));
    auto installation = read_installation_json(**member);
    if (!installation) return std::unexpected(argument_error(key, installation.error()));
    if (!is_file_name_version(installation->version))
        return std::unexpected(
            argument_error(key, "invalid value: " + json_kind_text(installation->version) +
                                    ", expected a version that can be part of a file name"));
    return installation;
}

result<std::string> decode_target_path_arg(const shell::Call& call) {
    constexpr std::string_view key = "targetPath";
    auto member = find_member(call, key);
    if (!member) return std::unexpected(argument_error(key, member.error()));
    if (!(*member)->is_string())
        return std::unexpected(argument_error(
            key, "invalid type: " + json_kind_text(**member) + ", expected a string"));
    return (*member)->get<std::string>();
}

}  // namespace caseloom
