/*
 * Maps a call's name to one of seven commands through a compile-time table indexed by name length,
 * then answers it. Five commands compute their text on the calling thread and either resolve it as
 * a JSON string or reject with the error text. The scan and the collection move the call into a
 * task on the runtime, which resolves or rejects it later. The whole dispatch runs inside a guard
 * on the main thread.
 */
#include "src/commands/dispatch.hpp"

#include "platform/result.hpp"
#include "shell/core/json_text.hpp"
#include "shell/core/runtime.hpp"
#include "src/commands/collection.hpp"
#include "src/commands/command_args.hpp"
#include "src/commands/discovery.hpp"
#include "src/commands/records.hpp"
#include "src/commands/system_info.hpp"
#include "src/commands/user_paths.hpp"

#include <algorithm>
#include <array>

namespace caseloom {
namespace {

enum class Command {
    get_os_username,
    get_home_dir_path,
    get_user_profile_path,
    scan_ztl_installations,
    generate_system_info_mac,
    collect_data_and_launch_app,
    generate_system_info_windows,
};

struct CommandName {
    std::string_view name;
    Command command;
};

// The length picks the one candidate to compare, so each name needs a length of its own.
constexpr std::array<CommandName, 7> command_names{{
    {"get_os_username", Command::get_os_username},
    {"get_home_dir_path", Command::get_home_dir_path},
    {"get_user_profile_path", Command::get_user_profile_path},
    {"scan_ztl_installations", Command::scan_ztl_installations},
    {"generate_system_info_mac", Command::generate_system_info_mac},
    {"collect_data_and_launch_app", Command::collect_data_and_launch_app},
    {"generate_system_info_windows", Command::generate_system_info_windows},
}};

// Checked at compile time: if two names shared a length, the table below would keep only the later
// one, and the earlier could never match.
constexpr bool each_length_has_one_name = [] {
    for (std::size_t i = 0; i < command_names.size(); ++i)
        for (std::size_t j = i + 1; j < command_names.size(); ++j)
            if (command_names[i].name.size() == command_names[j].name.size()) return false;
    return true;
}();
static_assert(each_length_has_one_name,
              "two command names share a length: the match by length would shadow one of them");

constexpr std::size_t longest_name = std::ranges::max(command_names, {}, [](const CommandName& c) {
                                         return c.name.size();
                                     }).name.size();

// Each slot holds the index of the name of that length, or -1. For example, "get_os_username" has
// 15 characters, so it sits in slot 15.
constexpr std::array<int, longest_name + 1> index_by_length = [] {
    std::array<int, longest_name + 1> table{};
    table.fill(-1);
    for (std::size_t i = 0; i < command_names.size(); ++i)
        table[command_names[i].name.size()] = static_cast<int>(i);
    return table;
}();

std::optional<Command> match_command(std::string_view name) {
    // Longer names are refused before indexing, which keeps the index inside the table. A length
    // match still needs the full text to agree.
    if (name.size() > longest_name) return std::nullopt;
    const int index = index_by_length[name.size()];
    if (index < 0 || command_names[static_cast<std::size_t>(index)].name != name)
        return std::nullopt;
    return command_names[static_cast<std::size_t>(index)].command;
}

// A success is quoted into a JSON string literal; a failure is rejected with its text as is.
void answer_text(shell::Call& call, const result<std::string>& result) {
    if (result)
        call.resolve(shell::json::quote(*result));
    else
        call.reject_text(result.error());
}

void scan_command_task(shell::Call call) {
    auto installations = scan_ztl_installations(call.handle());
    if (installations)
        call.resolve(write_installations_json(*installations));
    else
        call.reject_text(installations.error());
}

void collect_command_task(shell::Call call) {
    auto installation = decode_installation_arg(call);
    // Arguments are decoded in order, and the first failure rejects the call, so the collection
    // never starts on a partial set.
    if (!installation) return call.reject_text(installation.error());
    auto target_path = decode_target_path_arg(call);
    if (!target_path) return call.reject_text(target_path.error());
    auto result = collect_data_and_launch_app(call.handle(), std::move(*installation),
                                              std::move(*target_path));
    if (result)
        call.resolve(write_collect_result_json(std::move(*result)));
    else
        call.reject_text(result.error());
}

// The call is moved into the task, so the caller's `call` must not be used afterwards. The name is
// copied into its own string first because, within one argument list, the move into the lambda
// could happen before `call.name()` is read.
void start_task(shell::Call& call, void (*task)(shell::Call)) {
    shell::Runtime& runtime = call.handle().runtime();
    std::string task_name = call.name();
    runtime.spawn(std::move(task_name),
                  [task, moved = std::move(call)]() mutable { task(std::move(moved)); });
}

bool dispatch(shell::Call& call) {
    const auto command = match_command(call.name());
    if (!command) return false;
    // Every case returns true, including the task ones, whose answer comes later from the task.
    switch (*command) {
        case Command::get_os_username:
            answer_text(call, get_os_username());
            break;
        case Command::get_home_dir_path:
            answer_text(call, get_home_dir_path());
            break;
        case Command::get_user_profile_path:
            answer_text(call, get_user_profile_path());
            break;
        case Command::generate_system_info_mac:
            answer_text(call, generate_system_info_mac());
            break;
        case Command::generate_system_info_windows:
            answer_text(call, generate_system_info_windows());
            break;
        case Command::scan_ztl_installations:
            start_task(call, scan_command_task);
            break;
        case Command::collect_data_and_launch_app:
            start_task(call, collect_command_task);
            break;
    }
    return true;
}

}  // namespace

bool dispatch_command(shell::Call& call) {
    // It runs on the main thread, where a failure that escapes is fatal to the program.
    return shell::run_guarded_on_main([&call] { return dispatch(call); });
}

}  // namespace caseloom
