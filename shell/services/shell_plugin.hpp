#pragma once
// The shell plug-in: "open" (a target the plug-in's open pattern accepts, with the default
// application) and "execute" (a program of the execute scope, run to its end, output captured).
#include "platform/result.hpp"
#include "shell/core/scopes.hpp"
#include "shell/services/service_host.hpp"

#include <vector>

namespace caseloom::shell::services {

using OpenRule = std::function<bool(std::string_view target)>;

// The program and arguments that "execute" may start for the scoped name `program`, or the
// scope's refusal ("Scoped command <program> not found", …).
using ExecuteRule = std::function<result<ScopedCommand>(
    const Call& call, std::string_view program, std::vector<std::string> args, bool sidecar)>;

CommandServer shell_server(OpenRule open_allowed, ExecuteRule execute_rule);

struct ProgramRun {
    std::optional<int> code;    // the exit code, when it exited
    std::optional<int> signal;  // the signal that ended it, otherwise
    std::string out;            // standard output, invalid UTF-8 replaced
    std::string err;
};

// What execute keeps of a program's output, both streams together: far more than any real use.
inline constexpr std::size_t max_program_output = std::size_t{64} << 20;

// Runs `program` (found on PATH when named bare) with `args` in `cwd` (empty: ours), waits for it
// and captures both output streams. A program that writes more than `max_program_output` is
// killed: "the program wrote more than 64 MiB of output and was stopped".
result<ProgramRun> run_program(const std::string& program, const std::vector<std::string>& args,
                               const std::string& cwd);

}  // namespace caseloom::shell::services
