/*
 * Reports a message as a fatal error of the thread named "main", then ends the process with code
 * 101.
 */
#include "src/main_fatal.hpp"

#include "platform/process.hpp"
#include "shell/runtime.hpp"

namespace caseloom {

void end_with_main_fatal_error(std::string_view message) {
    shell::report_fatal("main", message);
    platform::end_process(101);
}

}  // namespace caseloom
