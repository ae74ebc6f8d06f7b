/*
 * Starts the program. run ignores SIGPIPE and passes the program's command handler and context
 * body to run_with. run_with adds the plug-ins and the handler to a shell builder, builds the
 * application context on a thread of its own, and runs the builder with that context. Each failure
 * on the way ends the process with code 101: reported failures go through fatal, and a body that
 * failed on its thread ends with one line on stderr.
 */
#include "lib.hpp"

#include "config/app_context.hpp"
#include "context_thread.hpp"
#include "dispatch.hpp"
#include "program_plugins.hpp"
#include "shell/core/runtime.hpp"
#include "shell/gtk/process_end.hpp"

#include <csignal>
#include <cstdio>

namespace caseloom {
namespace {

[[noreturn]] void fatal(const std::string& message) {
    shell::report_fatal("main", message);
    shell::gtk::end_process(101);
}

shell::AppContext build_context(std::move_only_function<shell::AppContext()> body) {
    auto context = value_from_thread<shell::AppContext>(context_thread_name, context_thread_stack,
                                                        std::move(body));
    if (context) return std::move(*context);
    // A thread that never started is a fatal error of main carrying the operating system's text;
    // any other failure is the body's own, already reported on its thread, so only a short line
    // goes to stderr.
    if (context.error().kind == ThreadFailure::not_started)
        fatal("unable to create thread with 8MiB stack: " + context.error().os_error);
    std::fprintf(stderr, "the generated application context panicked during its creation\n");
    shell::gtk::end_process(101);
}

}  // namespace

void run() {
    // A standard output whose reader has gone must not end the program at its next trace line.
    std::signal(SIGPIPE, SIG_IGN);
    run_with(dispatch_command, config::context_thread_body);
}

void run_with(shell::gtk::CommandHandler handler,
              std::move_only_function<shell::AppContext()> context_body) {
    shell::gtk::AppBuilder builder;
    for (auto& plugin : program_plugins()) builder.plugin(std::move(plugin));
    builder.command_handler(std::move(handler));

    // The builder is fully configured before the context is built; build_context returns only with
    // a context, so run always receives one.
    auto context = build_context(std::move(context_body));
    if (auto ran = std::move(builder).run(std::move(context)); !ran)
        fatal("error while running the application: " + ran.error());
}

}  // namespace caseloom
