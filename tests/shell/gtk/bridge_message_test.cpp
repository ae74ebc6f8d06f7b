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

// Each refusal says what is wrong with the call ("dropped a call …").
TEST(BridgeMessage, DroppedCallsSayWhy) {
    const std::vector<std::tuple<std::string_view, std::string_view, std::string_view>> cases = {
        {"https://example.com/", R"({"key":"k","name":"n"})",
         "from a page other than the embedded page"},
        {"caseloom://localhostx/", R"({"key":"k","name":"n"})",
         "from a page other than the embedded page"},
        {"", R"({"key":"k","name":"n"})", "from a page other than the embedded page"},
        {page, "", "that is not a JSON object"},
        {page, "[]", "that is not a JSON object"},
        {page, R"({"name":"n"})", "without the bridge's key"},
        {page, R"({"key":"other","name":"n"})", "without the bridge's key"},
        {page, R"({"key":1,"name":"n"})", "without the bridge's key"},
        // Without the key, a missing name is not told apart.
        {page, R"({"args":{}})", "without the bridge's key"},
        {page, R"({"key":"k"})", "without a command name"},
        {page, R"({"key":"k","name":7,"args":{}})", "without a command name"},
        {page, R"({"key":"k","name":"n","bytes":5})", "whose bytes are not Base64 text"},
    };
    for (const auto& [uri, text, why] : cases) {
        const auto read = read_page_call(uri, text, "k");
        ASSERT_FALSE(read) << uri << " " << text;
        EXPECT_EQ(read.error(), why) << uri << " " << text;
    }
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
