/*
 * Runs a body on a named thread with a chosen stack size through platform::run_on_thread, and
 * turns its two failures, a thread that never started and a body that ended in a fatal error, into
 * a ThreadError.
 */
#include "src/context_thread.hpp"

#include "platform/thread.hpp"
#include "shell/core/runtime.hpp"

namespace caseloom {

std::expected<void, ThreadError> run_guarded_on_thread(const char* name, std::size_t stack_bytes,
                                                       std::move_only_function<void()> body) {
    // Captured by reference and read only after run_on_thread has returned; when the start fails
    // it is never consulted.
    bool panicked = false;
    auto guarded = [&] { panicked = !shell::run_guarded(name, body); };
    if (auto started = platform::run_on_thread(name, stack_bytes, guarded); !started)
        return std::unexpected(ThreadError{ThreadFailure::not_started, started.error()});
    if (panicked) return std::unexpected(ThreadError{ThreadFailure::panicked, {}});
    return {};
}

}  // namespace caseloom
