#pragma once
// The shell's async runtime: a multi-threaded task pool with timers (asio).
#include <asio/thread_pool.hpp>

#include <chrono>
#include <functional>
#include <string>

namespace caseloom::shell {

class Runtime {
  public:
    explicit Runtime(unsigned threads = default_thread_count());
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    using Task = std::move_only_function<void()>;

    // Starts `task` on a worker thread; nothing waits for it. An exception escaping the task
    // ends that task only: its report goes to standard error, naming `task_name`.
    void spawn(std::string task_name, Task task);

    // Starts `task` on a worker once `delay` has passed, holding no thread while it waits, under
    // the same guard as `spawn`. A runtime that shuts down first abandons it.
    void spawn_after(std::string task_name, std::chrono::nanoseconds delay, Task task);

    // For timers and other asio objects that must live on the pool.
    asio::thread_pool::executor_type executor() { return pool_.get_executor(); }

    // Blocks until every started task, and every timer they armed, has finished.
    void join();

    static unsigned default_thread_count();

  private:
    asio::thread_pool pool_;
};

// Writes a fatal error report for the current thread: "thread '<name>' panicked: <message>".
void report_fatal(std::string_view thread_name, std::string_view message);

}  // namespace caseloom::shell
