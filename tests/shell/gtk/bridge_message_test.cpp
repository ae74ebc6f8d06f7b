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
