#include "shell/gtk/bridge_message.hpp"

#include <gtest/gtest.h>

#include <string_view>
#include <tuple>
#include <vector>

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

constexpr std::string_view page = "caseloom://localhost/index.html";

TEST(BridgeMessage, ReadsJsonArgumentsBytesAndNothing) {
    auto json = read_page_call(page, R"({"key":"k","name":"scan","args":{"a":[1]}})", "k").value();
    EXPECT_EQ(json.name, "scan");
    EXPECT_EQ(std::get<nlohmann::json>(json.payload), nlohmann::json({{"a", {1}}}));

    auto bytes = read_page_call(page, R"({"key":"k","name":"b","bytes":"AP8B"})", "k").value();
    EXPECT_EQ(std::get<Bytes>(bytes.payload), (Bytes{0x00, 0xff, 0x01}));

    auto none = read_page_call(page, R"({"key":"k","name":"n"})", "k").value();
    EXPECT_TRUE(std::get<nlohmann::json>(none.payload).is_null());
}

// Each refusal says what is wrong with the call: a call that is not the embedded page's own is
// dropped unanswered, one of the embedded page that cannot be read is rejected naming why.
TEST(BridgeMessage, UnroutedCallsSayWhy) {
    using enum UnroutedCall::Fate;
    const std::string deep = R"({"key":"k","name":"plugin:event|emit","args":{"payload":)" +
                             std::string(55000, '[') + std::string(55000, ']') + "}}";
    const struct {
        std::string_view uri;
        std::string text;
        UnroutedCall::Fate fate;
        std::string why;
    } cases[] = {
        {"https://example.com/", R"({"key":"k","name":"n"})", dropped,
         "from a page other than the embedded page"},
        {"caseloom://localhostx/", R"({"key":"k","name":"n"})", dropped,
         "from a page other than the embedded page"},
        {"", R"({"key":"k","name":"n"})", dropped, "from a page other than the embedded page"},
        {page, R"({"name":"n"})", dropped, "without the bridge's key"},
        {page, R"({"key":"other","name":"n"})", dropped, "without the bridge's key"},
        {page, R"({"key":1,"name":"n"})", dropped, "without the bridge's key"},
        // Without the key nothing else is told apart: a missing name, text that is no JSON
        // object, JSON that breaks off before the key, the key below the top level.
        {page, R"({"args":{}})", dropped, "without the bridge's key"},
        {page, "", dropped, "without the bridge's key"},
        {page, "not json", dropped, "without the bridge's key"},
        {page, "[1,2]", dropped, "without the bridge's key"},
        {page, "[]", dropped, "without the bridge's key"},
        {page, "42", dropped, "without the bridge's key"},
        {page, R"("k")", dropped, "without the bridge's key"},
        {page, R"({"name":"n","args":["\ud800"],"key":"k"})", dropped, "without the bridge's key"},
        {page, R"({"args":{"key":"k"},"name":"n"})", dropped, "without the bridge's key"},
        {page, R"([{"key":"k","name":"n"}])", dropped, "without the bridge's key"},
        {page, R"({"key":["k"],"name":"n"})", dropped, "without the bridge's key"},
        {page, "{\"key\":\"other\"," + std::string(55000, '['), dropped,
         "without the bridge's key"},
        // What JSON.stringify writes for a lone surrogate anywhere in the arguments.
        {page, R"({"key":"k","name":"n","args":{"targetPath":"/tmp/\ud800x"}})", rejected,
         "not JSON text: parse error at line 1, column 56: syntax error while parsing value - "
         "invalid string: surrogate U+D800..U+DBFF must be followed by U+DC00..U+DFFF; last "
         "read: '\"/tmp/\\ud800x'"},
        {page, R"({"key":"k","name":"n","args":["\udc00"]})", rejected,
         "not JSON text: parse error at line 1, column 37: syntax error while parsing value - "
         "invalid string: surrogate U+DC00..U+DFFF must follow U+D800..U+DBFF; last read: "
         "'\"\\udc00'"},
        {page, deep, rejected, "not JSON text: nested deeper than 1024 levels"},
        {page, R"({"key":"k","name":"n"} and more)", rejected,
         "not JSON text: parse error at line 1, column 24: syntax error while parsing value - "
         "invalid literal; last read: '\"n\"} a'; expected end of input"},
        // Anywhere in the top-level object, as a JSON reader finds it.
        {page, R"({ "name" : 7 , "key" : "k" })", rejected, "no command name"},
        {page, R"({"key":"k"})", rejected, "no command name"},
        {page, R"({"key":"k","name":7,"args":{}})", rejected, "no command name"},
        {page, R"({"key":"k","name":"n","bytes":5})", rejected, "bytes that are not Base64 text"},
    };
    for (const auto& c : cases) {
        const auto read = read_page_call(c.uri, c.text, "k");
        ASSERT_FALSE(read) << c.uri << " " << c.text.substr(0, 60);
        EXPECT_EQ(read.error().fate, c.fate) << c.uri << " " << c.text.substr(0, 60);
        EXPECT_EQ(read.error().why, c.why) << c.uri << " " << c.text.substr(0, 60);
    }
    // A surrogate pair is one character, read as such.
    const auto pair = read_page_call(page, R"({"key":"k","name":"n","args":"\ud83d\ude00"})", "k");
    ASSERT_TRUE(pair.has_value());
    EXPECT_EQ(std::get<nlohmann::json>(pair->payload), "\xf0\x9f\x98\x80");
    // A rejected call is answered with the reason.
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
