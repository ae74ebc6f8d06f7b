/*
 * Prints the invoke harness's output as lines, and builds that harness's shell by hand for the
 * window "main". InvokeOutput::line writes the head and the rest, a newline and a flush under a
 * process-wide lock. HarnessShell::create fills a host with the app's name, version and
 * identifier, an event hub and callbacks that print events or end the process. It then builds the
 * services from the plug-ins, grants and plug-in settings, and only after that the routes, which
 * need the services. The send_event callback keeps a reference to `output`.
 */
#include "invoke_output.hpp"

#include "shell/core/origin.hpp"

#include "config/app_context.hpp"
#include "src/dispatch.hpp"
#include "src/program_plugins.hpp"

#include <unistd.h>
#include <cstdio>
#include <mutex>

namespace caseloom::tools {
namespace {

std::mutex& output_mutex() {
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
    std::fwrite(head.data(), 1, head.size(), stdout);
    std::fwrite(rest.data(), 1, rest.size(), stdout);
    std::fputc('\n', stdout);
    // A flush after every line keeps the order of the printed lines when stdout is a pipe.
    std::fflush(stdout);
}

std::shared_ptr<shell::EventSink> InvokeOutput::event_sink() {
    return std::make_shared<PrintingSink>(*this);
}

shell::CallSource harness_source() {
    return {"main", "main", std::string(shell::embedded_origin)};
}

std::expected<std::unique_ptr<HarnessShell>, std::string> HarnessShell::create(
    InvokeOutput& output) {
    std::unique_ptr<HarnessShell> harness;
    try {
        harness.reset(new HarnessShell(config::build_app_context()));
    } catch (const std::exception& error) {
        return std::unexpected(std::string("the embedded context failed: ") + error.what());
    }
    const auto& settings = harness->context_.settings;
    harness->host_.app = {settings.product_name, settings.version, settings.identifier};
    harness->host_.events = std::make_shared<shell::EventHub>();
    // Every event is printed whatever its target, since the harness has no windows.
    harness->host_.send_event = [&output](std::string event, std::string payload,
                                          std::optional<shell::EventTarget>) {
        print_event(output, event, payload);
    };
    harness->host_.exit = [](int code) {
        // _exit skips the normal stdio flushing at exit, so every C stream is flushed by hand
        // first.
        std::fflush(nullptr);
        ::_exit(code);
    };
    harness->host_.restart = [] {};  // nothing to restart: the harness has no window

    // Built once per process and shared by every harness created after it.
    static const std::vector<shell::services::Plugin> plugins = program_plugins();
    auto services = shell::services::ShellServices::build(plugins, harness->context_.grants,
                                                          settings.plugins, harness->host_);
    if (!services) return std::unexpected(services.error());
    harness->services_ = std::move(*services);
    // Routes are built last because they use *services_, which must have been set just before.
    harness->routes_ =
        shell::services::make_routes([](shell::Call& call) { return dispatch_command(call); },
                                     harness->context_.grants, *harness->services_);
    return harness;
}

}  // namespace caseloom::tools
