/*
 * Runs a body on a new POSIX thread with a chosen stack size, names the thread first, and waits
 * for it to end.
 */
#include "platform/thread.hpp"

#include "platform/error_text.hpp"

#include <pthread.h>

namespace caseloom::platform {
namespace {

struct Job {
    const char* name;
    std::move_only_function<void()> body;
};

void* thread_main(void* data) {
    auto* job = static_cast<Job*>(data);
    pthread_setname_np(pthread_self(), job->name);
    job->body();
    return nullptr;
}

}  // namespace

result<void> run_on_thread(const char* name, std::size_t stack_bytes,
                           std::move_only_function<void()> body) {
    Job job{name, std::move(body)};
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    // A refused stack size skips creation and comes back as the error text.
    int error = pthread_attr_setstacksize(&attributes, stack_bytes);
    pthread_t thread{};
    if (error == 0) error = pthread_create(&thread, &attributes, thread_main, &job);
    pthread_attr_destroy(&attributes);
    if (error != 0) return std::unexpected(os_error_text(error));
    // The join keeps `job`, a local the thread reads through a pointer, alive until the body is
    // done.
    pthread_join(thread, nullptr);
    return {};
}

}  // namespace caseloom::platform
