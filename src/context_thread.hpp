#pragma once
// Running one job on a thread of its own with a given name and stack reservation, and waiting
// for its value: how start-up builds the application context.
#include <cstddef>
#include <expected>
#include <functional>
#include <optional>
#include <string>

namespace caseloom {

inline constexpr std::size_t context_thread_stack = 8 * 1024 * 1024;
inline constexpr const char* context_thread_name = "gen-ctx-create";

enum class ThreadFailure { not_started, panicked };

struct ThreadError {
    ThreadFailure kind;
    std::string os_error;  // when the thread could not be started
};

// platform::run_on_thread for a body that may throw: an exception escaping `body` is reported
// as a fatal error of that thread, and the run fails as `panicked`.
std::expected<void, ThreadError> run_guarded_on_thread(const char* name, std::size_t stack_bytes,
                                                       std::move_only_function<void()> body);

// The same for a body with a value.
template <class T>
std::expected<T, ThreadError> value_from_thread(const char* name, std::size_t stack_bytes,
                                                std::move_only_function<T()> body) {
    std::optional<T> value;
    auto done = run_guarded_on_thread(name, stack_bytes, [&] { value.emplace(body()); });
    if (!done) return std::unexpected(done.error());
    return std::move(*value);
}

}  // namespace caseloom
