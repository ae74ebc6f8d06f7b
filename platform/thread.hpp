#pragma once
// A thread of its own with a name and a stack reservation, waited for: how start-up gets the
// deep stack that building the application context needs.
#include "platform/result.hpp"

#include <cstddef>
#include <functional>

namespace caseloom::platform {

// Runs `body` on a new thread named `name` (at most 15 bytes) with a stack of `stack_bytes` and
// waits for it to end. Error: the system's text when the thread cannot be started. `body` must
// not throw.
result<void> run_on_thread(const char* name, std::size_t stack_bytes,
                           std::move_only_function<void()> body);

}  // namespace caseloom::platform
