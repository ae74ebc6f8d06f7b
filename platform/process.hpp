#pragma once
// Starting programs: found by the program search when named bare, arguments passed one by one
// (no command interpreter), in this program's working folder.
#include "platform/result.hpp"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace caseloom::platform {

// Ends the process at once with `code`, its output flushed: nothing of the program runs
// afterwards (no destructors, no waiting for threads or timers), and the children it started
// keep running.
[[noreturn]] void end_process(int code);

// Searches PATH for an executable file named `name` (a name with a "/" is used as it is).
// Error: "program not found"; for a name holding U+0000 the error for an invalid argument.
result<std::string> find_program(const std::string& name);

// Starts the program with the standard streams inherited and releases it at once: nobody waits
// for it or learns its exit, and it never stays behind as this process's zombie.
result<void> spawn_detached(const std::string& program, const std::vector<std::string>& args);

// Starts the program with the standard streams inherited and waits for it: its exit code
// (128 + signal when a signal ended it).
result<int> run_and_wait(const std::string& program, const std::vector<std::string>& args);

struct RunOptions {
    // The program's working folder; empty: this program's.
    std::string working_folder;
    // At most this many bytes of both output streams together: a program that writes more is
    // stopped, and the run says it was cut off.
    std::optional<std::size_t> output_bound;
};

struct CapturedRun {
    int exit_code;                   // 128 + signal when a signal ended it
    std::string out;                 // raw bytes of standard output
    std::string err;                 // raw bytes of standard error
    std::optional<int> signal = {};  // the signal that ended it (POSIX)
    bool cut_off = false;            // it wrote past the output bound and was stopped
};

// Starts the program with no input, standard output and error captured, and waits for it.
result<CapturedRun> run_captured(const std::string& program, const std::vector<std::string>& args,
                                 const RunOptions& options = {});

}  // namespace caseloom::platform
