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

// A JSON string leaves DEL and the C1 controls as they are; a quoted text for a message escapes
// every control character in the same \u00xx form, and nothing else beyond the JSON escapes.
TEST(JsonQuote, EscapesControlsOnlyWhereAsked) {
    const struct {
        std::string_view text;
        std::string_view json;
        std::string_view for_message;
    } cases[] = {
        {"plain \xc3\xa4 \xe2\x82\xac", "\"plain \xc3\xa4 \xe2\x82\xac\"",
         "\"plain \xc3\xa4 \xe2\x82\xac\""},
        {"q\"b\\\b\t\n\f\r", R"("q\"b\\\b\t\n\f\r")", R"("q\"b\\\b\t\n\f\r")"},
        {std::string_view("\x00\x1f", 2), R"("\u0000\u001f")", R"("\u0000\u001f")"},
        {"\x7f", "\"\x7f\"", R"("\u007f")"},
        {"\xc2\x80\xc2\x85\xc2\x9f", "\"\xc2\x80\xc2\x85\xc2\x9f\"", R"("\u0080\u0085\u009f")"},
        // U+00A0 and U+0100 are no controls; neither is a C2 that ends the text or a lone 85.
        {"\xc2\xa0\xc4\x80", "\"\xc2\xa0\xc4\x80\"", "\"\xc2\xa0\xc4\x80\""},
        {"a\xc2", "\"a\xc2\"", "\"a\xc2\""},
        {"\x85", "\"\x85\"", "\"\x85\""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(shell::json::quote(c.text), c.json) << c.json;
        EXPECT_EQ(shell::json::quote_escaping_controls(c.text), c.for_message) << c.json;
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
