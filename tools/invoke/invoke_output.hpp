#pragma once
// The harness's view of the shell: where its lines go, who it claims to be, how it routes.
#include "platform/result.hpp"
#include "shell/core/app_context.hpp"
#include "shell/core/call.hpp"
#include "shell/core/routing.hpp"
#include "shell/services/assembled_shell.hpp"

#include <expected>
#include <memory>
#include <string>
#include <string_view>

namespace caseloom::invoke {

// Writes whole lines to standard output, one writer at a time, flushed as written, so events,
// the backend's own lines and the answer appear in the order they happen.
class InvokeOutput {
  public:
    void line(std::string_view head, std::string_view rest);
    // Prints "event <name> <payload>" for every event as it is sent.
    std::shared_ptr<shell::EventSink> event_sink();
};

// The call's source: the window `window_label` (and its web view) showing the embedded page.
shell::CallSource harness_source(std::string window_label);

// The shell as the window builds it, without the window: the embedded context's grants, the
// program's plug-ins and the shell's services, routing to the program's command handler.
class HarnessShell {
  public:
    static result<std::unique_ptr<HarnessShell>> create(InvokeOutput& output);
    const shell::Routes& routes() const { return shell_->routes(); }

  private:
    explicit HarnessShell(shell::AppContext context) : context_(std::move(context)) {}
    shell::AppContext context_;
    std::vector<shell::services::Plugin> plugins_;
    std::unique_ptr<shell::services::AssembledShell> shell_;
};

}  // namespace caseloom::invoke
