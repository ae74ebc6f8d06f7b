#include "sandbox.hpp"
#include "services_fixture.hpp"

#include <gtest/gtest.h>

#include <filesystem>

namespace caseloom::shell::services {
namespace {

using testing::sandbox;

TEST_F(ShellServicesTest, ShellOpenFollowsItsPatternAndExecuteItsScope) {
    std::filesystem::remove(sandbox().opened_log());
    EXPECT_EQ(call("plugin:shell|open", {{"path", "https://example.org/a"}}), "resolve null");
    EXPECT_EQ(sandbox().opened(1), "https://example.org/a\n");
    EXPECT_TRUE(
        call("plugin:shell|open", {{"path", "https://example.org/\nb"}}).starts_with("reject "));

    EXPECT_EQ(call("plugin:shell|execute", {{"program", "exec-echo"}, {"args", {"hi", "there"}}}),
              R"(resolve {"code":0,"signal":null,"stderr":"","stdout":"hi there\n"})");
    EXPECT_EQ(call("plugin:shell|execute", {{"program", "echo"}, {"args", {"hi"}}}),
              R"(reject "Scoped command echo not found")");
    EXPECT_EQ(
        call("plugin:shell|execute", {{"program", "exec-echo"}, {"options", {{"sidecar", true}}}}),
        R"(reject "The scoped command was called with the improper sidecar flag set")");
}

}  // namespace
}  // namespace caseloom::shell::services
