#include "context_thread.hpp"

#include "platform/error_text.hpp"
#include "shell/core/runtime.hpp"

#include <pthread.h>

#include <exception>

namespace caseloom {
namespace {

struct Job {
    const char* name;
    std::move_only_function<void()> body;
    bool panicked = false;
};

void* thread_main(void* data) {
    auto* job = static_cast<Job*>(data);
    pthread_setname_np(pthread_self(), job->name);
    try {
        job->body();
    } catch (const std::exception& error) {
        shell::report_fatal(job->name, error.what());
        job->panicked = true;
    } catch (...) {
        shell::report_fatal(job->name, "unknown error");
        job->panicked = true;
    }
    return nullptr;
}

}  // namespace

std::expected<void, ThreadError> run_on_thread(const char* name, std::size_t stack_bytes,
                                               std::move_only_function<void()> body) {
    Job job{name, std::move(body)};
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    int error = pthread_attr_setstacksize(&attributes, stack_bytes);
    pthread_t thread{};
    if (error == 0) error = pthread_create(&thread, &attributes, thread_main, &job);
    pthread_attr_destroy(&attributes);
    if (error != 0)
        return std::unexpected(
            ThreadError{ThreadFailure::not_started, platform::os_error_text(error)});
    pthread_join(thread, nullptr);
    if (job.panicked) return std::unexpected(ThreadError{ThreadFailure::panicked, {}});
    return {};
}

}  // namespace caseloom
