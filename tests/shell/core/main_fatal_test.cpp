// Failures that escape on the main thread: reported with the thread's name, exit code 101.
#include "shell/core/runtime.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

namespace caseloom::shell {
namespace {

TEST(MainFatal, AnythingThrownEndsTheProcessWith101AndItsText) {
    EXPECT_EXIT(run_guarded_on_main([]() -> int { throw std::runtime_error("bad facts"); }),
                ::testing::ExitedWithCode(101), "^thread 'main' panicked: bad facts\n$");
    EXPECT_EXIT(run_guarded_on_main([] { throw 7; }), ::testing::ExitedWithCode(101),
                "^thread 'main' panicked: unknown error\n$");
    EXPECT_EQ(run_guarded_on_main([] { return 5; }), 5);
}

}  // namespace
}  // namespace caseloom::shell
