/*
 * Implements the shell plug-in's server. "open" checks a path against the open rule and opens it
 * from a task. "execute" reads the program, args and options, asks the execute rule for the scoped
 * command, then runs it on a task and answers with the exit code, signal and both output streams.
 * `run_program` does the blocking run with a bounded capture and turns the platform's result into
 * a `ProgramRun` with valid UTF-8 text. Failures found before a task starts are rejected by the
 * server on the spot.
 */
#include "shell/services/shell_plugin.hpp"

#include "platform/process.hpp"
#include "platform/utf8.hpp"
#include "shell/core/call_args.hpp"
#include "shell/services/desktop.hpp"

namespace caseloom::shell::services {
namespace {

// Returns null once the call has been handed to a task, so the server only rejects on an error and
// never resolves: the task answers. Errors return before the call is moved.
JsonResult open(Call& call, const OpenRule& open_allowed) {
    auto target = CallArgs(call, "open").string("path");
    if (!target) return std::unexpected(target.error());
    if (!open_allowed(*target))
        return std::unexpected("Not allowed to open " + *target +
                               ": it does not match the open pattern");
    answer_from_task(call, "shell open",
                     [target = *target] { return null_or_error(open_with_default_app(target)); });
    return nullptr;
}

struct ExecuteArgs {
    std::string program;
    std::vector<std::string> args;
    bool sidecar = false;
    std::string cwd;
};

result<ExecuteArgs> execute_args(const Call& call) {
    const CallArgs args(call, "execute");
    ExecuteArgs out;
    auto program = args.string("program");
    if (!program) return std::unexpected(program.error());
    out.program = std::move(*program);
    // The list is read only when present, so an absent or null "args" leaves `out.args` empty.
    if (args.optional("args")) {
        auto list = args.strings("args");
        if (!list) return std::unexpected(list.error());
        out.args = std::move(*list);
    }
    if (const auto* options = args.optional("options")) {
        if (!options->is_object())
            return std::unexpected(args.error("options", "expected an object"));
        // Absent or null: not a sidecar, as for every optional argument.
        if (const auto sidecar = options->find("sidecar");
            sidecar != options->end() && !sidecar->is_null()) {
            if (!sidecar->is_boolean())
                return std::unexpected(args.error("options", "expected `sidecar` to be a boolean"));
            out.sidecar = sidecar->get<bool>();
        }
        // A `cwd` that is absent or not a string is ignored, which leaves it empty: `run_program`
        // then runs in our own working folder.
        if (const auto cwd = options->find("cwd"); cwd != options->end() && cwd->is_string())
            out.cwd = cwd->get<std::string>();
    }
    return out;
}

}  // namespace

result<ProgramRun> run_program(const std::string& program, const std::vector<std::string>& args,
                               const std::string& cwd) {
    auto run = platform::run_captured(program, args,
                                      {.working_folder = cwd, .output_bound = max_program_output});
    if (!run) return std::unexpected(run.error());
    if (run->cut_off)
        return std::unexpected(
            std::string("the program wrote more than 64 MiB of output and was stopped"));
    // When a signal ended the program the code is left empty; otherwise the exit code is kept and
    // `signal` stays empty.
    return ProgramRun{.code = run->signal ? std::nullopt : std::optional(run->exit_code),
                      .signal = run->signal,
                      .out = platform::to_valid_utf8(run->out),
                      .err = platform::to_valid_utf8(run->err)};
}

CommandServer shell_server(OpenRule open_allowed, ExecuteRule execute_rule) {
    return [open_allowed = std::move(open_allowed), execute_rule = std::move(execute_rule)](
               std::string_view command, Call& call) {
        if (command == "open") {
            if (auto started = open(call, open_allowed); !started)
                call.reject_text(started.error());
            return true;
        }
        // Anything but "open" and "execute" returns false so another server may take it.
        if (command != "execute") return false;
        auto args = execute_args(call);
        if (!args) {
            call.reject_text(args.error());
            return true;
        }
        // The argument list is moved into the rule; only `cwd` is still read from `args` after
        // this.
        auto scoped = execute_rule(call, args->program, std::move(args->args), args->sidecar);
        if (!scoped) {
            call.reject_text(scoped.error());
            return true;
        }
        // Answers with an object whose "code" or "signal" is null when absent. For example, an
        // exit with 2 gives code 2 and signal null.
        answer_from_task(call, "shell execute",
                         [scoped = std::move(*scoped), cwd = std::move(args->cwd)]() -> JsonResult {
                             auto run = run_program(scoped.program, scoped.args, cwd);
                             if (!run) return std::unexpected(run.error());
                             return nlohmann::json{
                                 {"code", run->code ? nlohmann::json(*run->code) : nullptr},
                                 {"signal", run->signal ? nlohmann::json(*run->signal) : nullptr},
                                 {"stdout", run->out},
                                 {"stderr", run->err}};
                         });
        return true;
    };
}

}  // namespace caseloom::shell::services
