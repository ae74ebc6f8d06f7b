#pragma once
// The event hub's registry: which page listens to which event, and where one event goes.
// Delivery itself (posting to the main thread, running the page's function) belongs to the
// window or the harness; the hub only answers "which listeners, in which order".
#include "platform/result.hpp"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <expected>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace caseloom::shell {

// Whom an event is for, or which senders' events a listener wants. `any` has no label; the other
// kinds name a window or web view label.
struct EventTarget {
    enum class Kind { any, window, webview } kind = Kind::any;
    std::string label;

    friend bool operator==(const EventTarget&, const EventTarget&) = default;
};

// Reads {"kind": "Any"} or {"kind": "Window"|"Webview"|"WebviewWindow"|"AnyLabel", "label": L};
// the labelled kinds all mean "the page whose window or web view has label L".
result<EventTarget> parse_event_target(const nlohmann::json& value);

// The page that registered a listener, by its labels.
struct PageLabels {
    std::string window_label;
    std::string webview_label;
};

class EventHub {
  public:
    struct Delivery {
        std::string webview_label;  // the page to run the function in
        std::uint32_t handler;      // the page's callback number
        std::uint32_t event_id;     // the listener's number, as `listen` answered it
    };

    // Registers the page's callback `handler` for `event`; answers the new listener's number.
    std::uint32_t listen(std::string event, EventTarget target, PageLabels page,
                         std::uint32_t handler);
    // Removes the listener `event_id` of `event`; unknown numbers are ignored.
    void unlisten(std::string_view event, std::uint32_t event_id);
    // Drops every listener of a page whose document went away (reload, navigation).
    void forget_page(std::string_view webview_label);
    // Whether the listener is still registered: a delivery still under way when its page went
    // away must not reach the callback of that number in the next document.
    bool listening(std::uint32_t event_id) const;

    // The listeners that receive `event` sent to `to` (nothing, or kind `any`: to everyone), in
    // the order they were registered. A listener whose target is `any` hears every event of its
    // name; one with a labelled target hears events sent to everyone or to that label.
    std::vector<Delivery> deliveries(std::string_view event,
                                     const std::optional<EventTarget>& to) const;

  private:
    struct Listener {
        std::string event;
        EventTarget target;
        PageLabels page;
        std::uint32_t handler;
        std::uint32_t event_id;
    };
    mutable std::mutex mutex_;
    std::vector<Listener> listeners_;  // in registration order
    std::uint32_t next_id_ = 1;
};

}  // namespace caseloom::shell
