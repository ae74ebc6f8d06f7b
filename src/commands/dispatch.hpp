#pragma once
// The program's command handler.
#include "shell/core/call.hpp"

namespace caseloom {

// Handles the program's seven commands: answers an immediate one before returning, moves a task
// command's call into a task on the runtime. False, with the call untouched, for any other name.
bool dispatch_command(shell::Call& call);

}  // namespace caseloom
