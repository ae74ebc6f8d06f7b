/*
 * Runs the worker pool over one asio io_context. The constructor starts the threads, and a work
 * guard keeps them running while idle. spawn posts tasks and spawn_after arms a timer; both run
 * the task through run_guarded, so an exception is reported rather than escaping a worker. join
 * drops the guard and waits until no work remains.
 */
#include "shell/core/runtime.hpp"

#include "platform/process.hpp"

#include <asio/post.hpp>
#include <asio/steady_timer.hpp>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <memory>
#include <system_error>
#include <thread>

namespace caseloom::shell {

Runtime::Runtime(unsigned threads)
    : context_(static_cast<int>(threads)), idle_work_(context_.get_executor()) {
    try {
        for (unsigned i = 0; i < threads; ++i) workers_.emplace_back([this] { context_.run(); });
    } catch (...) {
        context_.stop();
        join_threads();
        throw;
    }
}

Runtime::~Runtime() {
    join();
}

result<std::unique_ptr<Runtime>> Runtime::start(unsigned threads) {
    try {
        return std::make_unique<Runtime>(threads);
    } catch (const std::system_error& error) {
        return std::unexpected(std::string(error.what()));
    }
}

unsigned Runtime::default_thread_count() {
    // hardware_concurrency() may report 0, so the pool never has fewer than two workers.
    return std::max(2u, std::thread::hardware_concurrency());
}

void Runtime::spawn(std::string task_name, Task task) {
    asio::post(context_, [name = std::move(task_name), task = std::move(task)]() mutable {
        run_guarded(name, task);
    });
}

void Runtime::spawn_after(std::string task_name, std::chrono::nanoseconds delay, Task task) {
    // The timer is owned by a shared_ptr that its own handler captures, which keeps it alive until
    // the wait completes.
    auto timer = std::make_shared<asio::steady_timer>(context_.get_executor(), delay);
    timer->async_wait([timer, name = std::move(task_name),
                       task = std::move(task)](const std::error_code& error) mutable {
        // Only a runtime that shuts down cancels the wait: the task is then abandoned.
        if (!error) run_guarded(name, task);
    });
}

void Runtime::join() {
    // Without the guard, run() returns in each worker once queued tasks and pending timers are
    // done; the destructor goes through here as well.
    idle_work_.reset();
    join_threads();
}

void Runtime::join_threads() {
    for (auto& worker : workers_)
        if (worker.joinable()) worker.join();
    workers_.clear();
}

void report_fatal(std::string_view thread_name, std::string_view message) {
    // Flushing standard output first keeps earlier output ahead of the report.
    std::fflush(stdout);
    std::fprintf(stderr, "thread '%.*s' panicked: %.*s\n", static_cast<int>(thread_name.size()),
                 thread_name.data(), static_cast<int>(message.size()), message.data());
    std::fflush(stderr);
}

void end_with_main_fatal_error(std::string_view message) {
    report_fatal("main", message);
    platform::end_process(main_fatal_exit_code);
}

}  // namespace caseloom::shell
