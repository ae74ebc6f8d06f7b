#pragma once
// A fatal error on the main thread: its report names the thread "main" and the process ends at
// once with exit code 101.
#include <string_view>

namespace caseloom {

[[noreturn]] void end_with_main_fatal_error(std::string_view message);

}  // namespace caseloom
