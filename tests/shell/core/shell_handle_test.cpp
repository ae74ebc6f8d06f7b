#include "shell/core/shell_handle.hpp"
#include "shell/core/runtime.hpp"
#include "tests/support/test_calls.hpp"

#include <gtest/gtest.h>

namespace caseloom {
namespace {

using testing::TestCall;

TEST(Events, AreSentAsJsonStringsAndBadNamesAreDropped) {
    shell::Runtime runtime(1);
    TestCall test;
    const shell::ShellHandle handle(test.sink, runtime);
    handle.emit("status_update", "say \"hi\"\n");
    handle.emit("bad name", "x");
    handle.emit("", "x");
    handle.emit("a-b/c:d_e9", "ok");
    const auto events = test.sink->events();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].first, "status_update");
    EXPECT_EQ(events[0].second, R"("say \"hi\"\n")");
    EXPECT_EQ(events[1].first, "a-b/c:d_e9");
}

}  // namespace
}  // namespace caseloom
