// Failures that escape on the main thread: reported with the thread's name, exit code 101.
#include "src/main_fatal.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

namespace caseloom {
namespace {

TEST(MainFatal, AnythingThrownEndsTheProcessWith101AndItsText) {
    EXPECT_EXIT(fatal_if_thrown([]() -> int { throw std::runtime_error("bad facts"); }),
                ::testing::ExitedWithCode(101), "^thread 'main' panicked: bad facts\n$");
    EXPECT_EXIT(fatal_if_thrown([] { throw 7; }), ::testing::ExitedWithCode(101),
                "^thread 'main' panicked: unknown error\n$");
    EXPECT_EQ(fatal_if_thrown([] { return 5; }), 5);
}

}  // namespace
}  // namespace caseloom
