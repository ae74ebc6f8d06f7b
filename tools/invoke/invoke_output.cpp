/*
 * Prints everything the invoke harness sees as lines on standard output, and builds the shell the
 * harness routes calls through. Events arrive through either the PrintingSink or the host's
 * send_event callback, and both go through print_event into InvokeOutput::line.
 * HarnessShell::create builds the app context, loads the plug-ins and assembles the services
 * around dispatch_command. The send_event callback keeps a reference to `output`, which must
 * outlive the harness.
 */
#include "tools/invoke/invoke_output.hpp"

#include "platform/console.hpp"
#include "platform/process.hpp"
#include "shell/core/origin.hpp"
#include "src/commands/dispatch.hpp"
#include "src/context/app_context.hpp"
#include "src/program_plugins.hpp"

#include <mutex>

namespace caseloom::invoke {
namespace {

std::mutex& output_mutex() {
    // One lock for the whole process, shared by every InvokeOutput, so lines from any thread never
    // interleave.
    static std::mutex mutex;
    return mutex;
}

void print_event(InvokeOutput& output, std::string_view event, std::string_view payload_json) {
    std::string head = "event ";
    head.append(event);
    head.push_back(' ');
    output.line(head, payload_json);
}

class PrintingSink final : public shell::EventSink {
  public:
    explicit PrintingSink(InvokeOutput& output) : output_(output) {}
    void deliver(std::string_view event, std::string_view payload_json) noexcept override {
        print_event(output_, event, payload_json);
    }

  private:
    InvokeOutput& output_;
};

}  // namespace

void InvokeOutput::line(std::string_view head, std::string_view rest) {
    const std::lock_guard lock(output_mutex());
    // The platform's line: whole, flushed, and "\n" alone on every system.
    platform::write_stdout_line(std::string(head).append(rest));
}

std::shared_ptr<shell::EventSink> InvokeOutput::event_sink() {
    return std::make_shared<PrintingSink>(*this);
}

shell::CallSource harness_source(std::string window_label) {
    // The label names both the window and its web view.
    return {window_label, window_label, std::string(shell::embedded_origin)};
}

result<std::unique_ptr<HarnessShell>> HarnessShell::create(InvokeOutput& output) {
    std::unique_ptr<HarnessShell> harness;
    try {
        // Exceptions thrown while the context is built become an error instead of escaping.
        harness.reset(new HarnessShell(context::build_app_context()));
    } catch (const std::exception& error) {
        return std::unexpected(std::string("the embedded context failed: ") + error.what());
    }
    harness->plugins_ = program_plugins();
    auto shell = shell::services::AssembledShell::build(
        harness->context_, harness->plugins_,
        [](shell::Call& call) { return dispatch_command(call); },
        {.send_event =
             [&output](std::string event, std::string payload, std::optional<shell::EventTarget>) {
                 print_event(output, event, payload);
             },
         .exit = [](int code) { platform::end_process(code); },
         .restart = [] {}});  // nothing to restart: the harness has no window
    if (!shell) return std::unexpected(shell.error());
    harness->shell_ = std::move(*shell);
    return harness;
}

}  // namespace caseloom::invoke
