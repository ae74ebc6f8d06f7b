#include "src/run.hpp"

#include "platform/process.hpp"
#include "shell/app/app.hpp"
#include "shell/core/runtime.hpp"
#include "src/commands/dispatch.hpp"
#include "src/context/app_context.hpp"
#include "src/context_thread.hpp"
#include "src/program_plugins.hpp"

#include <csignal>
#include <cstdio>

namespace caseloom {
namespace {

shell::AppContext build_context(std::move_only_function<shell::AppContext()> body) {
    auto context = value_from_thread<shell::AppContext>(context_thread_name, context_thread_stack,
                                                        std::move(body));
    if (context) return std::move(*context);
    if (context.error().kind == ThreadFailure::not_started)
        shell::end_with_main_fatal_error("unable to create thread with 8MiB stack: " +
                                         context.error().os_error);
    std::fprintf(stderr, "the generated application context panicked during its creation\n");
    platform::end_process(101);
}

}  // namespace

void run() {
    // A standard output whose reader has gone must not end the program at its next trace line.
    std::signal(SIGPIPE, SIG_IGN);
    run_with(dispatch_command, context::context_thread_body);
}

void run_with(shell::CommandHandler handler,
              std::move_only_function<shell::AppContext()> context_body) {
    // A plug-in built from the system's facts, or the shell as it builds the application, may
    // throw: that ends the program as any fatal error on the main thread does, with code 101.
    shell::run_guarded_on_main([&] {
        shell::app::AppBuilder builder;
        for (auto& plugin : program_plugins()) builder.plugin(std::move(plugin));
        builder.command_handler(std::move(handler));

        auto context = build_context(std::move(context_body));
        if (auto ran = std::move(builder).run(std::move(context)); !ran)
            shell::end_with_main_fatal_error("error while running the application: " + ran.error());
    });
}

}  // namespace caseloom
