#pragma once
// Restarting the program from inside the loop.
namespace caseloom::shell::gtk {

// Starts this program anew with the same arguments, then ends this process with code 0.
[[noreturn]] void restart_process();

}  // namespace caseloom::shell::gtk
