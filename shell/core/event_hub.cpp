/*
 * Keeps the listener registry behind one mutex. listen appends an entry with a fresh number, while
 * unlisten, forget_page and listening find entries by number or by page. deliveries copies the
 * matching entries out, so callers run page callbacks without holding the lock. parse_event_target
 * turns a page's JSON target into the EventTarget that listen and deliveries compare.
 */
#include "shell/core/event_hub.hpp"

#include <algorithm>

namespace caseloom::shell {

result<EventTarget> parse_event_target(const nlohmann::json& value) {
    if (!value.is_object()) return std::unexpected("the event target must be an object");
    const auto kind = value.find("kind");
    if (kind == value.end() || !kind->is_string())
        return std::unexpected("the event target has no kind");
    const auto& name = kind->get_ref<const std::string&>();
    // A label given with "Any" is ignored; the result has kind any and an empty label.
    if (name == "Any") return EventTarget{};
    EventTarget target;
    if (name == "Window") {
        target.kind = EventTarget::Kind::window;
    } else if (name == "Webview" || name == "WebviewWindow" || name == "AnyLabel") {
        target.kind = EventTarget::Kind::webview;
    } else {
        return std::unexpected("unknown event target kind " + name);
    }
    const auto label = value.find("label");
    // A labelled kind without a string label is refused rather than treated as any.
    if (label == value.end() || !label->is_string())
        return std::unexpected("the event target " + name + " needs a label");
    target.label = label->get<std::string>();
    return target;
}

std::uint32_t EventHub::listen(std::string event, EventTarget target, PageLabels page,
                               std::uint32_t handler) {
    const std::lock_guard lock(mutex_);
    // Numbers start at 1 and rise by one per listen under the lock, so two concurrent listens
    // never receive the same number.
    const auto id = next_id_++;
    listeners_.push_back({std::move(event), std::move(target), std::move(page), handler, id});
    return id;
}

void EventHub::unlisten(std::string_view event, std::uint32_t event_id) {
    const std::lock_guard lock(mutex_);
    // Both the number and the event name must match: unlisten("b", n) leaves listener n of "a" in
    // place.
    std::erase_if(listeners_, [&](const Listener& listener) {
        return listener.event_id == event_id && listener.event == event;
    });
}

void EventHub::forget_page(std::string_view webview_label) {
    const std::lock_guard lock(mutex_);
    std::erase_if(listeners_, [&](const Listener& listener) {
        // Matches on the web view label only; the window label in PageLabels plays no part.
        return listener.page.webview_label == webview_label;
    });
}

bool EventHub::listening(std::uint32_t event_id) const {
    const std::lock_guard lock(mutex_);
    return std::ranges::any_of(
        listeners_, [&](const Listener& listener) { return listener.event_id == event_id; });
}

std::vector<EventHub::Delivery> EventHub::deliveries(std::string_view event,
                                                     const std::optional<EventTarget>& to) const {
    // Computed before taking the lock, since it reads only the argument.
    const bool to_everyone = !to || to->kind == EventTarget::Kind::any;
    std::vector<Delivery> out;
    const std::lock_guard lock(mutex_);
    for (const auto& listener : listeners_) {
        if (listener.event != event) continue;
        // Only labels are compared, not kinds: a listener targeting Window "main" receives an
        // event sent to Webview "main", and a listener whose target is any receives events sent to
        // every label.
        if (!to_everyone && listener.target.kind != EventTarget::Kind::any &&
            listener.target.label != to->label)
            continue;
        out.push_back({listener.page.webview_label, listener.handler, listener.event_id});
    }
    return out;
}

}  // namespace caseloom::shell
