/*
 * Checks the helper that runs a body on a dedicated named thread and returns either the body's
 * value or a `ThreadFailure`. The tests cover three paths: the name and exact stack size as seen
 * from inside the thread, an exception from the body that becomes `panicked` with one line on
 * standard error, and a thread that cannot be created, which becomes `not_started` carrying the
 * system's error text.
 */
#include "src/context_thread.hpp"

#include <gtest/gtest.h>
#include <pthread.h>

#include <stdexcept>

namespace caseloom {
namespace {

TEST(ContextThread, RunsNamedWithAnExactly8MiBStack) {
    auto seen = value_from_thread<std::pair<std::size_t, std::string>>(
        context_thread_name, context_thread_stack, [] {
            pthread_attr_t attributes;
            // `pthread_getattr_np` reads the running thread's real attributes, so the size is the
            // stack actually reserved, not the one requested.
            pthread_getattr_np(pthread_self(), &attributes);
            std::size_t stack = 0;
            pthread_attr_getstacksize(&attributes, &stack);
            pthread_attr_destroy(&attributes);
            // Linux limits thread names to 16 bytes including the terminator, so the buffer holds
            // any name the system returns.
            char name[16] = {};
            pthread_getname_np(pthread_self(), name, sizeof name);
            return std::pair{stack, std::string(name)};
        });
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->first, 8u * 1024 * 1024);
    EXPECT_EQ(seen->second, context_thread_name);
}

TEST(ContextThread, ABodyThatFailsIsReportedWithTheThreadsName) {
    ::testing::internal::CaptureStderr();
    auto result = value_from_thread<int>(context_thread_name, context_thread_stack,
                                         []() -> int { throw std::runtime_error("bad version"); });
    const auto report = ::testing::internal::GetCapturedStderr();
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().kind, ThreadFailure::panicked);
    EXPECT_EQ(report, std::string("thread '") + context_thread_name + "' panicked: bad version\n");
}

TEST(ContextThread, AThreadThatCannotStartGivesTheSystemsError) {
    // A stack larger than the address space cannot be reserved.
    auto result = run_guarded_on_thread(context_thread_name, std::size_t(1) << 62, [] {});
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().kind, ThreadFailure::not_started);
    // Only the " (os error N)" form is checked, since the number and its text depend on the
    // system.
    EXPECT_TRUE(result.error().os_error.ends_with(")") &&
                result.error().os_error.find(" (os error ") != std::string::npos)
        << result.error().os_error;
}

}  // namespace
}  // namespace caseloom
