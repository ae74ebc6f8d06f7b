// caseloom-invoke [--window LABEL] NAME [ARGS | --bytes]
// Routes one call exactly as the window would for the window "main" (or LABEL) and the embedded
// page, and prints each event as it is sent, then the answer. Exit: 0 resolved, 1 rejected, 2
// bad usage.
#include "platform/arguments.hpp"
#include "shell/core/json_read.hpp"
#include "shell/core/routing.hpp"
#include "shell/core/runtime.hpp"
#include "src/commands/dispatch.hpp"
#include "tools/invoke/invoke_output.hpp"

#include <nlohmann/json.hpp>

#include <atomic>
#include <cstdio>
#include <memory>
#include <string>

namespace {

using caseloom::shell::Answer;

int usage(const char* message) {
    std::fprintf(
        stderr,
        "caseloom-invoke: %s\nusage: caseloom-invoke [--window LABEL] NAME [ARGS | --bytes]\n"
        "  LABEL: the calling window's label as a JSON string (default \"main\")\n"
        "  ARGS: the arguments as JSON text (default {})\n"
        "  --bytes: send a raw bytes payload instead of JSON\n",
        message);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    auto arguments = caseloom::platform::program_arguments(argc, argv);
    // A JSON string, so that a label can hold any character, a NUL too.
    std::string window_label = "main";
    if (arguments.size() >= 3 && arguments[1] == "--window") {
        const auto label = caseloom::shell::json::read(arguments[2]);
        if (!label || !label->is_string()) return usage("LABEL is not a JSON string");
        window_label = label->get<std::string>();
        arguments.erase(arguments.begin() + 1, arguments.begin() + 3);
    }
    if (arguments.size() < 2 || arguments.size() > 3)
        return usage("expected a command name and at most one argument");

    caseloom::shell::Payload payload = nlohmann::json::object();
    if (arguments.size() == 3) {
        const std::string& args = arguments[2];
        if (args == "--bytes") {
            payload = caseloom::shell::Bytes{};
        } else {
            auto parsed = caseloom::shell::json::read(args);
            if (!parsed) return usage(("ARGS is not valid JSON text: " + parsed.error()).c_str());
            payload = std::move(*parsed);
        }
    }

    caseloom::invoke::InvokeOutput output;
    // As in the program, anything thrown while the shell is built is a fatal start-up error.
    auto harness = caseloom::shell::run_guarded_on_main(
        [&] { return caseloom::invoke::HarnessShell::create(output); });
    if (!harness) {
        std::fprintf(stderr, "caseloom-invoke: %s\n", harness.error().c_str());
        return 2;
    }
    caseloom::shell::Runtime runtime;
    std::atomic<int> exit_code{-1};

    caseloom::shell::Call call(
        arguments[1], std::move(payload), caseloom::invoke::harness_source(std::move(window_label)),
        caseloom::shell::ShellHandle(output.event_sink(), runtime), [&](Answer answer) {
            const bool resolved = answer.kind == Answer::Kind::resolve;
            output.line(resolved ? "resolve " : "reject ", answer.json_text);
            exit_code = resolved ? 0 : 1;
        });

    caseloom::shell::route_call(std::move(call), (*harness)->routes());
    // Every task the call started, and the timers they armed, end before we do.
    runtime.join();

    if (exit_code < 0) {
        std::fprintf(stderr, "caseloom-invoke: the call ended without an answer\n");
        return 1;
    }
    return exit_code;
}
