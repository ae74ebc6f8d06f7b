#include "services_fixture.hpp"

#include <gtest/gtest.h>

namespace caseloom::shell::services {
namespace {

TEST_F(ShellServicesTest, ProcessExitEndsWithTheCode) {
    testing::TestCall test;
    route_call(test.make("plugin:process|exit", nlohmann::json{{"code", 3}}, runtime), routes);
    EXPECT_EQ(exit_code, 3);
}

}  // namespace
}  // namespace caseloom::shell::services
