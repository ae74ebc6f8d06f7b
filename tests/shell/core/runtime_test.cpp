#include "shell/core/runtime.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>

namespace caseloom::shell {
namespace {

using namespace std::chrono_literals;

TEST(Runtime, AFailureInADelayedTaskEndsThatTaskOnly) {
    std::atomic<int> ran{0};
    {
        Runtime runtime(1);
        ::testing::internal::CaptureStderr();
        runtime.spawn_after("delayed", 10ms, [] { throw std::runtime_error("broken"); });
        runtime.spawn_after("later", 30ms, [&] { ++ran; });
        runtime.spawn("at once", [&] { ++ran; });
        runtime.join();
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "thread 'delayed' panicked: broken\n");
    }
    EXPECT_EQ(ran, 2);
}

}  // namespace
}  // namespace caseloom::shell
