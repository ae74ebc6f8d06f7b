#include "shell/services/shell_plugin.hpp"
#include "platform/result.hpp"

#include "platform/descriptor_posix.hpp"
#include "platform/error_text.hpp"
#include "platform/utf8.hpp"
#include "shell/services/call_args.hpp"
#include "shell/services/desktop.hpp"
#include "shell/services/glib_handle.hpp"

#include <glib.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>

#include <cerrno>

namespace caseloom::shell::services {
namespace {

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
        // Absent or null: not a sidecar, as for every optional argument.
        if (const auto sidecar = options->find("sidecar");
            sidecar != options->end() && !sidecar->is_null()) {
            if (!sidecar->is_boolean())
                return std::unexpected(args.error("options", "expected `sidecar` to be a boolean"));
            out.sidecar = sidecar->get<bool>();
        }
        if (const auto cwd = options->find("cwd"); cwd != options->end() && cwd->is_string())
            out.cwd = cwd->get<std::string>();
    }
    return out;
}

}  // namespace

namespace {

// Reads both pipes to their ends, together at most `max_program_output` bytes.
result<void> read_output(int out_fd, int err_fd, std::string& out, std::string& err) {
    pollfd fds[] = {{out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}};
    std::string* sinks[] = {&out, &err};
    char buffer[65536];
    int open = 2;
    while (open > 0) {
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return std::unexpected("reading the program's output failed: " +
                                   platform::last_os_error_text());
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            const ssize_t got = ::read(fds[i].fd, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) {
                return std::unexpected("reading the program's output failed: " +
                                       platform::last_os_error_text());
            }
            if (got == 0) {
                fds[i].fd = -1;  // poll skips it from now on
                --open;
                continue;
            }
            if (out.size() + err.size() + static_cast<std::size_t>(got) > max_program_output) {
                return std::unexpected(
                    std::string("the program wrote more than 64 MiB of output and was stopped"));
            }
            sinks[i]->append(buffer, static_cast<std::size_t>(got));
        }
    }
    return {};
}

}  // namespace

result<ProgramRun> run_program(const std::string& program, const std::vector<std::string>& args,
                               const std::string& cwd) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    GPid pid = 0;
    int out_fd = -1;
    int err_fd = -1;
    GErrorPtr error;
    if (!g_spawn_async_with_pipes(cwd.empty() ? nullptr : cwd.c_str(), argv.data(), nullptr,
                                  GSpawnFlags(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD),
                                  nullptr, nullptr, &pid, nullptr, &out_fd, &err_fd, error.put()))
        return std::unexpected(
            std::string(error ? error->message : "the program could not be started"));
    const platform::Descriptor out_pipe(out_fd);
    const platform::Descriptor err_pipe(err_fd);
    std::string out;
    std::string err;
    const auto read = read_output(out_fd, err_fd, out, err);
    if (!read) ::kill(pid, SIGKILL);  // it would write on for ever, or to nobody
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    g_spawn_close_pid(pid);
    if (!read) return std::unexpected(read.error());
    ProgramRun run{.code = {},
                   .signal = {},
                   .out = platform::to_valid_utf8(out),
                   .err = platform::to_valid_utf8(err)};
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
