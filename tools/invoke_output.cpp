#include "invoke_output.hpp"

#include "src/dispatch.hpp"

#include <cstdio>
#include <mutex>

namespace caseloom::tools {
namespace {

std::mutex& output_mutex() {
    static std::mutex mutex;
    return mutex;
}

class PrintingSink final : public shell::EventSink {
public:
    explicit PrintingSink(InvokeOutput& output) : output_(output) {}
    void deliver(std::string_view event, std::string_view payload_json) noexcept override {
        std::string head = "event ";
        head.append(event);
        head.push_back(' ');
        output_.line(head, payload_json);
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
    std::fflush(stdout);
}

std::shared_ptr<shell::EventSink> InvokeOutput::event_sink() {
    return std::make_shared<PrintingSink>(*this);
}

shell::CallSource harness_source() { return {"main", "main", "caseloom://localhost"}; }

shell::Routes harness_routes() {
    return {
        .command_handler = [](shell::Call& call) { return dispatch_command(call); },
        // Until the grant set is embedded, no shell service is granted.
        .is_allowed = [](const shell::Call&) { return false; },
        .plugin_handler = [](shell::Call&) { return false; },
    };
}

}  // namespace caseloom::tools
