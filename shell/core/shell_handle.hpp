#pragma once
// ShellHandle: what a command task gets of the running application.
#include <memory>
#include <string_view>

namespace caseloom::shell {

class Runtime;

// Where emitted events go: the window's event hub, or a recorder in the harness and tests.
class EventSink {
  public:
    virtual ~EventSink() = default;
    // `payload_json` is already JSON text. Must not throw; failures are swallowed by the sink.
    virtual void deliver(std::string_view event, std::string_view payload_json) noexcept = 0;
};

// Copyable, usable from any thread. Refers to the one running application.
class ShellHandle {
  public:
    ShellHandle(std::shared_ptr<EventSink> sink, Runtime& runtime)
        : sink_(std::move(sink)), runtime_(&runtime) {}

    // Sends `event` with `text` as a JSON string payload to every listener. Best effort:
    // never fails the caller, drops names outside [A-Za-z0-9-/:_].
    void emit(std::string_view event, std::string_view text) const noexcept;

    Runtime& runtime() const { return *runtime_; }

  private:
    std::shared_ptr<EventSink> sink_;
    Runtime* runtime_;
};

// Event names are letters, digits, "-", "/", ":" and "_", at least one character.
bool is_valid_event_name(std::string_view name);

}  // namespace caseloom::shell
