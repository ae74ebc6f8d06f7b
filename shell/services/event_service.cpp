/*
 * Serves the page's event commands: "listen", "unlisten", "emit" and "emit_to". Each command reads
 * its arguments through CallArgs and checks the event name with event_name before doing anything
 * else. "listen" and "unlisten" then add or remove a handler in host.events, while both emits turn
 * the payload into JSON text and pass it to host.send_event. target_arg handles the target for
 * "listen" and both emits. The returned server answers each command it knows with answer_with and
 * returns true; for any other command it returns false without answering.
 */
#include "shell/services/event_service.hpp"

#include "platform/result.hpp"
#include "shell/core/call_args.hpp"
#include "shell/core/json_text.hpp"

namespace caseloom::shell::services {
namespace {

// A missing or non-string "event" comes back as args.string's own error; only a name that is
// present is checked against the allowed characters.
result<std::string> event_name(const CallArgs& args) {
    auto name = args.string("event");
    if (name && !is_valid_event_name(*name))
        return std::unexpected(args.error(
            "event", "event names hold only letters, digits, \"-\", \"/\", \":\" and \"_\""));
    return name;
}

// Being absent is an error only when `required` is set, which only "emit_to" does; otherwise
// absence gives an empty optional.
result<std::optional<EventTarget>> target_arg(const CallArgs& args, bool required) {
    const auto* value = args.optional("target");
    if (!value) {
        if (required) return std::unexpected(args.error("target", "missing required key"));
        return std::optional<EventTarget>{};
    }
    // A bare label names the page with that label.
    if (value->is_string())
        return EventTarget{EventTarget::Kind::webview, value->get<std::string>()};
    // Any non-string value, such as an object, goes to parse_event_target, and its error text is
    // reported under the key "target".
    auto target = parse_event_target(*value);
    if (!target) return std::unexpected(args.error("target", target.error()));
    return *target;
}

// A call without "payload" sends the JSON text "null"; any other value is written back out with
// json::write.
std::string payload_arg(const CallArgs& args) {
    const auto* payload = args.optional("payload");
    return payload ? json::write(*payload) : "null";
}

// With no target, the listener gets a default EventTarget{}; it is recorded with the calling
// window and webview labels and the page's handler number, and host.events->listen's result is the
// answer.
JsonResult listen(const Call& call, ServiceHost& host) {
    const CallArgs args(call, "listen");
    auto event = event_name(args);
    if (!event) return std::unexpected(event.error());
    auto target = target_arg(args, false);
    if (!target) return std::unexpected(target.error());
    auto handler = args.u32("handler");
    if (!handler) return std::unexpected(handler.error());
    const auto& source = call.source();
    return host.events->listen(std::move(*event), target->value_or(EventTarget{}),
                               {source.window_label, source.webview_label}, *handler);
}

// The name is validated here too, although the handler is removed by its number; the answer is
// always null.
JsonResult unlisten(const Call& call, ServiceHost& host) {
    const CallArgs args(call, "unlisten");
    auto event = event_name(args);
    if (!event) return std::unexpected(event.error());
    auto id = args.u32("eventId");
    if (!id) return std::unexpected(id.error());
    host.events->unlisten(*event, *id);
    return nullptr;
}

// `command` is either "emit" or "emit_to"; the target, possibly empty for "emit", is passed on as
// an optional.
JsonResult emit(const Call& call, ServiceHost& host, std::string_view command) {
    const CallArgs args(call, command);
    auto event = event_name(args);
    if (!event) return std::unexpected(event.error());
    auto target = target_arg(args, command == "emit_to");
    if (!target) return std::unexpected(target.error());
    host.send_event(std::move(*event), payload_arg(args), *target);
    return nullptr;
}

}  // namespace

CommandServer event_service(ServiceHost& host) {
    // `host` is captured by reference, so the returned server must not outlive it.
    return [&host](std::string_view command, Call& call) {
        if (command == "listen") {
            answer_with(call, listen(call, host));
        } else if (command == "unlisten") {
            answer_with(call, unlisten(call, host));
        } else if (command == "emit" || command == "emit_to") {
            answer_with(call, emit(call, host, command));
        } else {
            return false;
        }
        return true;
    };
}

}  // namespace caseloom::shell::services
