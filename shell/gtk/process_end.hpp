#pragma once
// Ending the process from inside the loop: nothing of the program runs afterwards (no
// destructors, no waiting for the runtime's timers), and the children it started keep running.
namespace caseloom::shell::gtk {

[[noreturn]] void end_process(int code);

// Starts this program anew with the same arguments, then ends this process with code 0.
[[noreturn]] void restart_process();

}  // namespace caseloom::shell::gtk
