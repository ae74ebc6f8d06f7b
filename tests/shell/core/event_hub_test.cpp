/*
 * Tests EventHub. listen() registers a handler under an event name with a target and the page's
 * labels and returns an id. deliveries() lists the matching listeners in registration order, with
 * event id and webview label. unlisten() and forget_page() remove listeners, and
 * parse_event_target reads a target from JSON.
 */
#include "shell/core/event_hub.hpp"

#include <gtest/gtest.h>

namespace caseloom::shell {
namespace {

// Keeps only the handler numbers, in delivery order, so a whole result compares as one vector.
std::vector<std::uint32_t> handlers(const std::vector<EventHub::Delivery>& deliveries) {
    std::vector<std::uint32_t> out;
    for (const auto& delivery : deliveries) out.push_back(delivery.handler);
    return out;
}

TEST(EventHub, DeliversToEveryListenerOfTheEventInRegistrationOrder) {
    EventHub hub;
    hub.listen("status_update", {}, {"main", "main"}, 7);
    hub.listen("other", {}, {"main", "main"}, 8);
    hub.listen("status_update", {}, {"second", "second"}, 3);
    const auto deliveries = hub.deliveries("status_update", std::nullopt);
    EXPECT_EQ(handlers(deliveries), (std::vector<std::uint32_t>{7, 3}));
    EXPECT_EQ(deliveries[1].webview_label, "second");
    // An event nobody listens to yields no deliveries.
    EXPECT_TRUE(hub.deliveries("nobody_listens", std::nullopt).empty());
}

TEST(EventHub, UnlistenAndForgetPageRemoveOnlyTheirListeners) {
    EventHub hub;
    const auto first = hub.listen("status_update", {}, {"main", "main"}, 1);
    hub.listen("status_update", {}, {"main", "main"}, 2);
    hub.listen("status_update", {}, {"second", "second"}, 3);
    // The id is looked up under the name given, so a wrong name removes nothing and all three
    // listeners remain.
    hub.unlisten("other_event", first);  // the id belongs to another event name
    EXPECT_EQ(handlers(hub.deliveries("status_update", std::nullopt)).size(), 3u);
    hub.unlisten("status_update", first);
    EXPECT_EQ(handlers(hub.deliveries("status_update", std::nullopt)),
              (std::vector<std::uint32_t>{2, 3}));
    // The id of main's remaining listener is kept so listening() can show that forget_page dropped
    // it, while the "second" page's listener survives.
    const auto second = hub.deliveries("status_update", std::nullopt).at(0).event_id;
    hub.forget_page("main");
    EXPECT_EQ(handlers(hub.deliveries("status_update", std::nullopt)),
              (std::vector<std::uint32_t>{3}));
    EXPECT_FALSE(hub.listening(second));
    EXPECT_TRUE(hub.listening(hub.deliveries("status_update", std::nullopt).at(0).event_id));
}

// A listener with the default target hears any emit. A listener for window "main" hears an emit
// aimed at webview "main", since only the label is compared here. A listener for "other" hears
// only an emit to everyone.
TEST(EventHub, LabelledTargetsHearOnlyTheirLabelOrEveryone) {
    EventHub hub;
    hub.listen("e", {}, {"main", "main"}, 1);
    hub.listen("e", {EventTarget::Kind::window, "main"}, {"main", "main"}, 2);
    hub.listen("e", {EventTarget::Kind::window, "other"}, {"main", "main"}, 3);
    EXPECT_EQ(handlers(hub.deliveries("e", EventTarget{EventTarget::Kind::webview, "main"})),
              (std::vector<std::uint32_t>{1, 2}));
    EXPECT_EQ(handlers(hub.deliveries("e", EventTarget{})), (std::vector<std::uint32_t>{1, 2, 3}));
}

// "Any" needs no label, "Window" must have one, and an unknown kind or a non-object value is
// refused.
TEST(EventHub, EventTargetsParse) {
    EXPECT_EQ(parse_event_target({{"kind", "Any"}}).value(), EventTarget{});
    EXPECT_EQ(parse_event_target({{"kind", "Window"}, {"label", "main"}}).value(),
              (EventTarget{EventTarget::Kind::window, "main"}));
    EXPECT_FALSE(parse_event_target({{"kind", "Window"}}));
    EXPECT_FALSE(parse_event_target({{"kind", "Somewhere"}}));
    EXPECT_FALSE(parse_event_target("Any"));
}

}  // namespace
}  // namespace caseloom::shell
