/*
 * Drives the event plug-in's commands through the fixture's call and checks their effects on the
 * host's EventHub and on the events the host records in sent.
 */
#include "services_fixture.hpp"

#include <gtest/gtest.h>

#include <string>

namespace caseloom::shell::services {
namespace {

TEST_F(ShellServicesTest, ListenEmitUnlisten) {
    const auto listened =
        call("plugin:event|listen",
             {{"event", "status_update"}, {"target", {{"kind", "Any"}}}, {"handler", 4}});
    ASSERT_TRUE(listened.starts_with("resolve ")) << listened;
    // The text after "resolve " (8 characters) is the new listener's id, which unlisten needs
    // later.
    const auto id = std::stoul(listened.substr(8));
    EXPECT_EQ(host.events->deliveries("status_update", std::nullopt).at(0).handler, 4u);

    EXPECT_EQ(call("plugin:event|emit", {{"event", "status_update"}, {"payload", "a \"b\""}}),
              "resolve null");
    EXPECT_EQ(call("plugin:event|emit_to",
                   {{"event", "x"}, {"target", {{"kind", "Window"}, {"label", "main"}}}}),
              "resolve null");
    ASSERT_EQ(sent.size(), 2u);
    // emit sends the payload as JSON text, so the quoted string arrives escaped, and it has no
    // target; emit_to keeps its window target and, given no payload, sends "null".
    EXPECT_EQ(sent[0].payload, R"("a \"b\"")");
    EXPECT_FALSE(sent[0].to);
    EXPECT_EQ(sent[1].payload, "null");
    EXPECT_EQ(sent[1].to->label, "main");

    EXPECT_EQ(call("plugin:event|unlisten", {{"event", "status_update"}, {"eventId", id}}),
              "resolve null");
    EXPECT_TRUE(host.events->deliveries("status_update", std::nullopt).empty());

    // An event name containing a space and "!" is refused while the arguments are checked, before
    // any listener is added.
    EXPECT_TRUE(call("plugin:event|listen", {{"event", "bad name!"}, {"handler", 1}})
                    .starts_with("reject \"invalid args `event` for command `listen`"));
    EXPECT_EQ(call("plugin:event|emit_to", {{"event", "x"}}),
              R"(reject "invalid args `target` for command `emit_to`: missing required key")");
}

// A handler is an unsigned 32-bit number by its JSON kind; nothing wider or negative wraps into
// that range.
TEST_F(ShellServicesTest, ListenTakesOnlyUnsigned32BitHandlers) {
    // The two ends of the unsigned 32-bit range, 0 and 4294967295, are both accepted.
    for (const char* handler : {"4294967295", "0"}) {
        EXPECT_TRUE(
            call("plugin:event|listen",
                 nlohmann::json::parse(std::string(R"({"event":"e","handler":)") + handler + "}"))
                .starts_with("resolve "))
            << handler;
    }
    // Refused are one past the range, the 64-bit maximum, 2^64 - 2^32 + 1 (whose low 32 bits are
    // exactly 1, so truncation would give a valid handler), a negative, a fraction and a number
    // written as a string.
    for (const char* handler :
         {"4294967296", "18446744073709551615", "18446744069414584321", "-1", "1.5", "\"1\""}) {
        EXPECT_EQ(
            call("plugin:event|listen",
                 nlohmann::json::parse(std::string(R"({"event":"e","handler":)") + handler + "}")),
            "reject \"invalid args `handler` for command `listen`: expected an unsigned "
            "32-bit number\"")
            << handler;
    }
}

}  // namespace
}  // namespace caseloom::shell::services
