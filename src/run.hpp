#pragma once
// The program's start-up: assembles the shell and hands it the application context.
#include "shell/core/app_context.hpp"
#include "shell/core/routing.hpp"

#include <functional>

namespace caseloom {

// Builds the shell with its six plug-ins and `dispatch_command`, builds the application context
// on its own thread and runs the shell's event loop, which ends the process itself. Every
// start-up failure ends the process with code 101.
void run();

// `run` with another command handler and context body: how the end-to-end tests build the same
// program around a test page and a reporting command.
void run_with(shell::CommandHandler handler,
              std::move_only_function<shell::AppContext()> context_body);

}  // namespace caseloom
