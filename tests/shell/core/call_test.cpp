/*
 * Checks that a Call keeps its first answer only: a later reject_text and a second resolve leave
 * the recorded JSON text at "1".
 */
#include "shell/core/call.hpp"
#include "shell/core/runtime.hpp"
#include "tests/support/test_calls.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace caseloom {
namespace {

using nlohmann::json;
using testing::TestCall;

TEST(Calls, AreAnsweredOnceWhateverTheCallerTries) {
    shell::Runtime runtime(1);
    TestCall test;
    shell::Call call = test.make("x", json::object(), runtime);
    call.resolve("1");
    call.reject_text("late");
    call.resolve("2");
    EXPECT_TRUE(call.answered());
    EXPECT_EQ(test.answer().value().json_text, "1");
}

}  // namespace
}  // namespace caseloom
