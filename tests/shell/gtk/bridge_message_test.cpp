#include "shell/gtk/bridge_message.hpp"

#include <gtest/gtest.h>

namespace caseloom::shell::gtk {
namespace {

TEST(BridgeMessage, KeyIsNewAtEachStartAndBakedIntoTheScript) {
    const auto key = new_bridge_key();
    EXPECT_EQ(key.size(), 64u);
    EXPECT_EQ(key.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_NE(key, new_bridge_key());
    const auto script = bridge_script(key);
    EXPECT_NE(script.find("const key = \"" + key + "\""), std::string::npos);
    EXPECT_EQ(script.find("__CASELOOM_IPC_KEY__"), std::string::npos);
}

TEST(BridgeMessage, ReadsJsonArgumentsBytesAndNothing) {
    auto json = parse_bridge_message(R"({"key":"k","name":"scan","args":{"a":[1]}})").value();
    EXPECT_EQ(json.key, "k");
    EXPECT_EQ(json.name, "scan");
    EXPECT_EQ(std::get<nlohmann::json>(json.payload), nlohmann::json({{"a", {1}}}));

    auto bytes = parse_bridge_message(R"({"key":"k","name":"b","bytes":"AP8B"})").value();
    EXPECT_EQ(std::get<Bytes>(bytes.payload), (Bytes{0x00, 0xff, 0x01}));

    auto none = parse_bridge_message(R"({"key":"k","name":"n"})").value();
    EXPECT_TRUE(std::get<nlohmann::json>(none.payload).is_null());

    for (const char* bad :
         {"", "[]", R"({"name":"n"})", R"({"key":"k"})", R"({"key":1,"name":"n"})"})
        EXPECT_FALSE(parse_bridge_message(bad)) << bad;
}

TEST(BridgeMessage, NamesWhyACallCannotBeRead) {
    const std::string deep = R"({"key":"k","name":"plugin:event|emit","args":{"payload":)" +
                             std::string(55000, '[') + std::string(55000, ']') + "}}";
    const struct {
        std::string text;
        std::string error;
    } cases[] = {
        // What JSON.stringify writes for a lone surrogate anywhere in the arguments.
        {R"({"key":"k","name":"n","args":{"targetPath":"/tmp/\ud800x"}})",
         "not JSON text: parse error at line 1, column 56: syntax error while parsing value - "
         "invalid string: surrogate U+D800..U+DBFF must be followed by U+DC00..U+DFFF; last "
         "read: '\"/tmp/\\ud800x'"},
        {R"({"key":"k","name":"n","args":["\udc00"]})",
         "not JSON text: parse error at line 1, column 37: syntax error while parsing value - "
         "invalid string: surrogate U+DC00..U+DFFF must follow U+D800..U+DBFF; last read: "
         "'\"\\udc00'"},
        {deep, "not JSON text: nested deeper than 1024 levels"},
        {"[]", "not a JSON object"},
        {R"({"key":"k"})", "no command name"},
        {R"({"name":"n"})", "no key"},
    };
    for (const auto& c : cases) {
        const auto message = parse_bridge_message(c.text);
        ASSERT_FALSE(message.has_value()) << c.text.substr(0, 60);
        EXPECT_EQ(message.error(), c.error);
    }
    // A surrogate pair is one character, read as such.
    const auto pair = parse_bridge_message(R"({"key":"k","name":"n","args":"\ud83d\ude00"})");
    ASSERT_TRUE(pair.has_value());
    EXPECT_EQ(std::get<nlohmann::json>(pair->payload), "\xf0\x9f\x98\x80");
    // The page's call is rejected with the reason, not dropped.
    EXPECT_EQ(reply_text(unreadable_call_answer("no command name")),
              R"({"ok":false,"value":"the shell could not read the call: no command name"})");
}

TEST(BridgeMessage, RepliesAndEventScripts) {
    EXPECT_EQ(reply_text({Answer::Kind::resolve, R"({"a":1})"}), R"({"ok":true,"value":{"a":1}})");
    EXPECT_EQ(reply_text({Answer::Kind::reject, R"("Command x not found")"}),
              R"({"ok":false,"value":"Command x not found"})");
    EXPECT_EQ(
        event_delivery_script(3, "status_update", 9, R"("line\n")"),
        R"(window.__CASELOOM_IPC_EVENT__(3,{"event":"status_update","id":9,"payload":"line\n"}))");
}

}  // namespace
}  // namespace caseloom::shell::gtk
