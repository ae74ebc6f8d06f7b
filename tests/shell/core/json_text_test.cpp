// The JSON writer: what nlohmann's dump writes, for values of any depth.
#include "shell/core/json_text.hpp"

#include <gtest/gtest.h>

namespace caseloom {
namespace {

TEST(JsonWrite, WritesWhatDumpWrites) {
    const auto replace = nlohmann::json::error_handler_t::replace;
    for (const nlohmann::json& value : {
             nlohmann::json(),
             nlohmann::json(true),
             nlohmann::json(-7),
             nlohmann::json(18446744073709551615ULL),
             nlohmann::json(0.1),
             nlohmann::json(1e300),
             nlohmann::json("t\"e\\x\n\x01\xff\xc3\xa4"),
             nlohmann::json::array(),
             nlohmann::json::object(),
             nlohmann::json::parse(R"({"b":[1,{"c":[]},"x"],"a":{},"\u00e4":[[null]]})"),
         }) {
        EXPECT_EQ(shell::json::write(value), value.dump(-1, ' ', false, replace));
    }
}

TEST(JsonWrite, WritesDeepValuesWithoutRecursion) {
    // Far deeper than a recursive writer's stack allows.
    constexpr std::size_t depth = 200000;
    nlohmann::json deep = nlohmann::json::array();
    for (std::size_t i = 1; i < depth; ++i) deep = nlohmann::json::array({std::move(deep)});
    const std::string text = shell::json::write(deep);
    EXPECT_EQ(text, std::string(depth, '[') + std::string(depth, ']'));
}

}  // namespace
}  // namespace caseloom
