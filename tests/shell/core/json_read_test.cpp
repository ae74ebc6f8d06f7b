// JSON read from outside: values up to the nesting bound, and a reason for everything else.
#include "shell/core/json_read.hpp"

#include <gtest/gtest.h>

namespace caseloom {
namespace {

std::string nested(std::size_t depth, std::string_view inner = "") {
    return std::string(depth, '[') + std::string(inner) + std::string(depth, ']');
}

TEST(JsonRead, ReadsValuesUpToTheNestingBound) {
    EXPECT_EQ(shell::json::read(R"({"a":[1,"x"],"b":null})").value(),
              nlohmann::json::parse(R"({"b":null,"a":[1,"x"]})"));
    EXPECT_TRUE(shell::json::read(nested(shell::json::max_depth)).has_value());
    // Brackets inside strings are text, not nesting.
    const std::string in_string = "[\"" + std::string(5000, '[') + "\\\"{\"]";
    ASSERT_TRUE(shell::json::read(in_string).has_value());
    EXPECT_EQ(shell::json::read(in_string)->at(0).get<std::string>().size(), 5002u);
}

TEST(JsonRead, NamesWhatIsWrong) {
    const struct {
        std::string text;
        std::string error;
    } cases[] = {
        {nested(shell::json::max_depth + 1), "nested deeper than 1024 levels"},
        {"{\"a\":" + nested(55000) + "}", "nested deeper than 1024 levels"},
        {"",
         "parse error at line 1, column 1: syntax error while parsing value - unexpected end of "
         "input; expected '[', '{', or a literal"},
        {R"({"p":"\ud800"})",
         "parse error at line 1, column 13: syntax error while parsing value - invalid string: "
         "surrogate U+D800..U+DBFF must be followed by U+DC00..U+DFFF; last read: '\"\\ud800\"'"},
        {"[1] x",
         "parse error at line 1, column 5: syntax error while parsing value - invalid literal; "
         "last read: '1] x'; expected end of input"},
        {"[1e400]", "number overflow parsing '1e400'"},
    };
    for (const auto& c : cases) {
        const auto read = shell::json::read(c.text);
        ASSERT_FALSE(read.has_value()) << c.text.substr(0, 40);
        EXPECT_EQ(read.error(), c.error) << c.text.substr(0, 40);
    }
}

}  // namespace
}  // namespace caseloom
