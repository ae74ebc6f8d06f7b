#pragma once
// What the shell's services and plug-ins are given: the running program's identity, its event
// hub and the means to send events and to end or restart the process.
#include "platform/result.hpp"
#include "shell/core/call.hpp"
#include "shell/core/event_hub.hpp"

#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace caseloom::shell::services {

struct AppIdentity {
    std::string name;
    std::string version;
    std::string identifier;
};

struct ServiceHost {
    AppIdentity app;
    std::shared_ptr<EventHub> events;
    // Sends `event` with a JSON payload to `to`, or to everyone. From any thread; never fails.
    std::function<void(std::string event, std::string payload_json, std::optional<EventTarget> to)>
        send_event;
    // End the process with a code / start the program anew and end this process.
    std::function<void(int code)> exit;
    std::function<void()> restart;
};

// One service's or plug-in's commands: true when `command` is one of them and the call was taken
// (answered, or handed to a task that answers it).
using CommandServer = std::function<bool(std::string_view command, Call& call)>;

// A command's value, or its error text.
using JsonResult = result<nlohmann::json>;

// Answers a call with the value, or rejects it with the error text.
void answer_with(Call& call, const JsonResult& result);

// Moves the call into a task on the runtime that does `work` (which may block) and answers with
// its result: keeps the main thread free, and the harness waits for it like any task.
void answer_from_task(Call& call, std::string task_name,
                      std::move_only_function<JsonResult()> work);

// For work that gives nothing back: null, or its error text.
JsonResult null_or_error(const result<void>& done);

}  // namespace caseloom::shell::services
