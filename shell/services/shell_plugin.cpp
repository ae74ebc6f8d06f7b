#include "shell/services/shell_plugin.hpp"
#include "platform/result.hpp"

#include "shell/services/call_args.hpp"
#include "shell/services/desktop.hpp"
#include "shell/services/glib_handle.hpp"

#include <glib.h>
#include <sys/wait.h>

namespace caseloom::shell::services {
namespace {

std::string valid_text(const char* bytes) {
    if (!bytes) return {};
    const GCharPtr valid(g_utf8_make_valid(bytes, -1));
    return valid.get();
}

Result open(Call& call, const OpenRule& open_allowed) {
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
    if (args.optional("args")) {
        auto list = args.strings("args");
        if (!list) return std::unexpected(list.error());
        out.args = std::move(*list);
    }
    if (const auto* options = args.optional("options")) {
        if (!options->is_object())
            return std::unexpected(args.error("options", "expected an object"));
        out.sidecar = options->value("sidecar", false);
        if (const auto cwd = options->find("cwd"); cwd != options->end() && cwd->is_string())
            out.cwd = cwd->get<std::string>();
    }
    return out;
}

}  // namespace

result<ProgramRun> run_program(const std::string& program, const std::vector<std::string>& args,
                               const std::string& cwd) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    GCharPtr out;
    GCharPtr err;
    int status = 0;
    GErrorPtr error;
    if (!g_spawn_sync(cwd.empty() ? nullptr : cwd.c_str(), argv.data(), nullptr,
                      G_SPAWN_SEARCH_PATH, nullptr, nullptr, out.put(), err.put(), &status,
                      error.put()))
        return std::unexpected(
            std::string(error ? error->message : "the program could not be started"));
    ProgramRun run{.out = valid_text(out.get()), .err = valid_text(err.get())};
    if (WIFEXITED(status))
        run.code = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        run.signal = WTERMSIG(status);
    return run;
}

CommandServer shell_server(OpenRule open_allowed, ExecuteRule execute_rule) {
    return [open_allowed = std::move(open_allowed), execute_rule = std::move(execute_rule)](
               std::string_view command, Call& call) {
        if (command == "open") {
            if (auto started = open(call, open_allowed); !started)
                call.reject_text(started.error());
            return true;
        }
        if (command != "execute") return false;
        auto args = execute_args(call);
        if (!args) {
            call.reject_text(args.error());
            return true;
        }
        auto scoped = execute_rule(call, args->program, std::move(args->args), args->sidecar);
        if (!scoped) {
            call.reject_text(scoped.error());
            return true;
        }
        answer_from_task(call, "shell execute",
                         [scoped = std::move(*scoped), cwd = std::move(args->cwd)]() -> Result {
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
