// The arguments of the shell's own commands (event, path, process, shell, opener, fs, os, app)
// decoded from any JSON text or bytes, on a shell built as the window builds it: each call is
// answered at most once, and exactly once unless it was handed to a task; every answer and event
// is JSON; an exit code or a folder code is taken as given or refused, never wrapped. Input: the
// command ("path|join") and, after a line break, its arguments (bytes when not JSON). Tasks are
// never run: nothing is opened, started or ended.
#include "fuzz_input.hpp"
#include "no_events.hpp"
#include "platform/utf8.hpp"
#include "shell/core/call_args.hpp"
#include "shell/core/json_read.hpp"
#include "shell/core/origin.hpp"
#include "shell/core/runtime.hpp"
#include "shell/services/assembled_shell.hpp"
#include "src/context/app_context.hpp"
#include "src/program_plugins.hpp"

#include <nlohmann/json.hpp>

#include <array>
#include <optional>

namespace {

using namespace caseloom;

bool is_json_text(std::string_view text) {
    return platform::is_valid_utf8(text) && shell::json::read(text).has_value();
}

// Commands that answer from a task when their arguments are good.
bool may_answer_later(std::string_view command) {
    static constexpr std::array<std::string_view, 4> later = {
        "shell|open", "shell|execute", "opener|open_url", "opener|reveal_item_in_dir"};
    return std::ranges::find(later, command) != later.end();
}

// The argument `key` when the call carries it (not null), kept apart from the call.
std::optional<nlohmann::json> member(const shell::Payload& payload, const char* key) {
    const auto* args = std::get_if<nlohmann::json>(&payload);
    if (!args || !args->is_object()) return std::nullopt;
    const auto found = args->find(key);
    if (found == args->end() || found->is_null()) return std::nullopt;
    return *found;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const shell::AppContext context = context::build_app_context();
    static const auto plugins = program_plugins();
    static const auto events = std::make_shared<fuzz::NoEvents>();

    const auto [command, args_text] = fuzz::split_once(fuzz::as_text(data, size), '\n');
    shell::Payload payload = shell::Bytes(args_text.begin(), args_text.end());
    if (auto args = shell::json::read(args_text)) payload = std::move(*args);
    const auto code = member(payload, "code");
    const auto directory = member(payload, "directory");

    std::optional<int> exit_code;
    int restarts = 0;
    auto shell = shell::services::AssembledShell::build(
        context, plugins, [](shell::Call&) { return false; },
        {.send_event =
             [](std::string event, std::string payload_json, std::optional<shell::EventTarget>) {
                 fuzz::require(!event.empty() && is_json_text(payload_json));
             },
         .exit = [&exit_code](int code) { exit_code = code; },
         .restart = [&restarts] { ++restarts; }});
    fuzz::require(shell.has_value());

    int answers = 0;
    std::optional<shell::Answer> answer;
    bool handled = false;
    {
        // No worker threads: a task is dropped with the runtime, unrun.
        shell::Runtime runtime(0);
        shell::Call call("plugin:" + std::string(command), std::move(payload),
                         shell::CallSource{"main", "main", std::string(shell::embedded_origin)},
                         shell::ShellHandle(events, runtime), [&](shell::Answer given) {
                             ++answers;
                             answer = std::move(given);
                         });
        handled = (*shell)->routes().plugin_handler(call);
    }
    fuzz::require(answers <= 1);
    if (!handled) {
        fuzz::require(answers == 0);
        return 0;
    }
    if (answer) fuzz::require(is_json_text(answer->json_text));

    if (command == "process|exit") {
        // Ended with the code given, or refused: never both, never another code.
        fuzz::require(exit_code.has_value() != (answers == 1));
        const auto given =
            code ? shell::integer_within<std::int32_t>(*code) : std::optional<std::int32_t>(0);
        fuzz::require(exit_code == given);
    } else if (command == "process|restart") {
        fuzz::require(restarts == 1 && answers == 0);
    } else {
        fuzz::require(!exit_code && restarts == 0);
        fuzz::require(answers == 1 || may_answer_later(command));
    }
    if (command == "path|resolve_directory" && directory && directory->is_number_integer() &&
        answer && answer->kind == shell::Answer::Kind::reject &&
        answer->json_text.starts_with("\"unknown folder code ")) {
        fuzz::require(answer->json_text == "\"unknown folder code " + directory->dump() + "\"");
    }
    return 0;
}
