/*
 * Runs named tasks on an asio thread pool: spawn posts each task inside a guard that turns any
 * escaping exception into a report on standard error, and join or the destructor waits for the
 * pool's work to drain.
 */
#include "shell/runtime.hpp"

#include <asio/post.hpp>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <thread>

namespace caseloom::shell {

Runtime::Runtime(unsigned threads) : pool_(threads) {}

Runtime::~Runtime() {
    pool_.join();
}

unsigned Runtime::default_thread_count() {
    // hardware_concurrency may return 0 when the count is unknown; the floor keeps at least two
    // workers, so a single-core machine still gets 2.
    return std::max(2u, std::thread::hardware_concurrency());
}

void Runtime::spawn(std::string task_name, Task task) {
    asio::post(pool_, [name = std::move(task_name), task = std::move(task)]() mutable {
        try {
            task();
        } catch (const std::exception& error) {
            report_fatal(name, error.what());
        } catch (...) {
            report_fatal(name, "unknown error");
        }
    });
}

void Runtime::join() {
    pool_.join();
}

void report_fatal(std::string_view thread_name, std::string_view message) {
    // Flushing standard output first keeps earlier output ahead of the report when both go to one
    // terminal.
    std::fflush(stdout);
    // %.*s prints exactly the view's length, since a string_view need not end in a null.
    std::fprintf(stderr, "thread '%.*s' panicked: %.*s\n", static_cast<int>(thread_name.size()),
                 thread_name.data(), static_cast<int>(message.size()), message.data());
    std::fflush(stderr);
}

}  // namespace caseloom::shell
