#pragma once
// The shell's async runtime: a multi-threaded task pool with timers (asio).
#include "platform/process.hpp"
#include "platform/result.hpp"

#include <asio/executor_work_guard.hpp>
#include <asio/io_context.hpp>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

namespace caseloom::shell {

class Runtime {
  public:
    // Throws std::system_error when a worker thread cannot be started, after stopping those that
    // were; start() answers that failure instead.
    explicit Runtime(unsigned threads = default_thread_count());
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    // The runtime, or the system's error text when its threads cannot all be started.
    static result<std::unique_ptr<Runtime>> start(unsigned threads = default_thread_count());

    using Task = std::move_only_function<void()>;

    // Starts `task` on a worker thread; nothing waits for it. An exception escaping the task
    // ends that task only: its report goes to standard error, naming `task_name`.
    void spawn(std::string task_name, Task task);

    // Starts `task` on a worker once `delay` has passed, holding no thread while it waits, under
    // the same guard as `spawn`. A runtime that shuts down first abandons it.
    void spawn_after(std::string task_name, std::chrono::nanoseconds delay, Task task);

    // For timers and other asio objects that must live on the pool.
    asio::io_context::executor_type executor() { return context_.get_executor(); }

    // Blocks until every started task, and every timer they armed, has finished.
    void join();

    static unsigned default_thread_count();

  private:
    void join_threads();

    asio::io_context context_;
    // Keeps the workers running while no task is pending, until join().
    asio::executor_work_guard<asio::io_context::executor_type> idle_work_;
    std::vector<std::thread> workers_;
};

// Writes a fatal error report for the current thread: "thread '<name>' panicked: <message>".
void report_fatal(std::string_view thread_name, std::string_view message);

// Runs `body`; an exception that escapes it is reported as a fatal error of the thread
// `thread_name`, and false returned.
template <class Body>
bool run_guarded(std::string_view thread_name, Body& body) noexcept {
    try {
        body();
        return true;
    } catch (const std::exception& error) {
        report_fatal(thread_name, error.what());
    } catch (...) {
        report_fatal(thread_name, "unknown error");
    }
    return false;
}

// How the process ends after a fatal error on the main thread.
inline constexpr int main_fatal_exit_code = 101;

// A fatal error on the main thread: its report names the thread "main" and the process ends at
// once with exit code 101.
[[noreturn]] void end_with_main_fatal_error(std::string_view message);

// Runs `body` on the main thread and answers what it answers; an exception that escapes it is
// such a fatal error, with the exception's text: start-up and the command handler end there,
// never in std::terminate.
template <class Body>
std::invoke_result_t<Body&> run_guarded_on_main(Body&& body) {
    using Value = std::invoke_result_t<Body&>;
    if constexpr (std::is_void_v<Value>) {
        if (!run_guarded("main", body)) platform::end_process(main_fatal_exit_code);
    } else {
        std::optional<Value> value;
        auto keep = [&] { value.emplace(body()); };
        if (!run_guarded("main", keep)) platform::end_process(main_fatal_exit_code);
        return std::move(*value);
    }
}

}  // namespace caseloom::shell
