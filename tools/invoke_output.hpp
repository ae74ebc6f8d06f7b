#pragma once
// The harness's view of the shell: where its lines go, who it claims to be, how it routes.
#include "shell/core/call.hpp"
#include "shell/core/routing.hpp"

#include <memory>
#include <string_view>

namespace caseloom::tools {

// Writes whole lines to standard output, one writer at a time, flushed as written, so events,
// the backend's own lines and the answer appear in the order they happen.
class InvokeOutput {
public:
    void line(std::string_view head, std::string_view rest);
    std::shared_ptr<shell::EventSink> event_sink();
};

// The call's source: the window "main" showing the embedded page.
shell::CallSource harness_source();

// The window's routing: the program's commands, the grant check, the shell's services.
shell::Routes harness_routes();

}  // namespace caseloom::tools
