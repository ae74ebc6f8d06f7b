#include "services_fixture.hpp"

#include <gtest/gtest.h>

namespace caseloom::shell::services {
namespace {

TEST_F(ShellServicesTest, ProcessExitEndsWithTheCode) {
    testing::TestCall test;
    route_call(test.make("plugin:process|exit", nlohmann::json{{"code", 3}}, runtime), routes);
    EXPECT_EQ(exit_code, 3);
}

// The code is read by its JSON kind: a number beyond the 32-bit range is refused, however far
// beyond, and never ends the process with a wrapped status.
TEST_F(ShellServicesTest, ProcessExitTakesOnly32BitCodes) {
    const std::string refused =
        R"("invalid args `code` for command `exit`: expected a 32-bit number")";
    const struct {
        const char* args;
        std::optional<int> code;
    } cases[] = {
        {R"({})", 0},
        {R"({"code": null})", 0},
        {R"({"code": 2147483647})", 2147483647},
        {R"({"code": -2147483648})", -2147483647 - 1},
        {R"({"code": 2147483648})", std::nullopt},
        {R"({"code": 4294967296})", std::nullopt},
        {R"({"code": -2147483649})", std::nullopt},
        {R"({"code": 9223372036854775808})", std::nullopt},
        {R"({"code": 18446744073709551584})", std::nullopt},
        {R"({"code": 18446744073709551615})", std::nullopt},
        {R"({"code": -9223372036854775808})", std::nullopt},
    };
    for (const auto& c : cases) {
        exit_code.reset();
        testing::TestCall test;
        route_call(test.make("plugin:process|exit", nlohmann::json::parse(c.args), runtime),
                   routes);
        EXPECT_EQ(exit_code, c.code) << c.args;
        // An exit that happened gives no answer: only a refusal is waited for.
        if (!c.code) {
            const auto answer = test.answer();
            ASSERT_TRUE(answer) << c.args;
            EXPECT_EQ(answer->json_text, refused) << c.args;
        }
    }
}

}  // namespace
}  // namespace caseloom::shell::services
