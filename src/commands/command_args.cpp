#include "src/commands/command_args.hpp"

#include "platform/paths.hpp"
#include "shell/core/call_args.hpp"

#include <nlohmann/json.hpp>

namespace caseloom {
namespace {

constexpr std::string_view collect_command = "collect_data_and_launch_app";

shell::CallArgs collect_args(const shell::Call& call) {
    return shell::CallArgs(call, collect_command, shell::MissingMemberText::naming_command);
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
    const auto args = collect_args(call);
    auto member = args.member(key);
    if (!member) return std::unexpected(member.error());
    auto installation = read_installation_json(**member);
    if (!installation) return std::unexpected(args.error(key, installation.error()));
    if (!is_file_name_version(installation->version))
        return std::unexpected(
            args.error(key, "invalid value: " + json_kind_text(installation->version) +
                                ", expected a version that can be part of a file name"));
    return installation;
}

result<std::string> decode_target_path_arg(const shell::Call& call) {
    constexpr std::string_view key = "targetPath";
    const auto args = collect_args(call);
    auto member = args.member(key);
    if (!member) return std::unexpected(member.error());
    if (!(*member)->is_string())
        return std::unexpected(
            args.error(key, "invalid type: " + json_kind_text(**member) + ", expected a string"));
    return (*member)->get<std::string>();
}

}  // namespace caseloom
