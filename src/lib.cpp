#include "lib.hpp"

#include "context_thread.hpp"
#include "dispatch.hpp"
#include "config/app_context.hpp"
#include "shell/core/runtime.hpp"
#include "shell/gtk/app_builder.hpp"
#include "shell/gtk/process_end.hpp"

#include <cstdio>

namespace caseloom {
namespace {

[[noreturn]] void fatal(std::string_view message) {
    shell::report_fatal("main", message);
    shell::gtk::end_process(101);
}

shell::AppContext build_context() {
    auto context = value_from_thread<shell::AppContext>(context_thread_name, context_thread_stack,
                                                        config::context_thread_body);
    if (context) return std::move(*context);
    if (context.error().kind == ThreadFailure::not_started)
        fatal("unable to create thread with 8MiB stack: " + context.error().os_error);
    std::fprintf(stderr, "the generated application context panicked during its creation\n");
    shell::gtk::end_process(101);
}

}  // namespace

void run() {
    namespace services = shell::services;
    shell::gtk::AppBuilder builder;
    builder.plugin(services::opener_plugin());
    builder.plugin(services::shell_plugin());
    builder.plugin(services::dialog_plugin());
    builder.plugin(services::fs_plugin());
    builder.plugin(services::process_plugin());
    builder.plugin(services::os_plugin());
    builder.command_handler(dispatch_command);

    auto context = build_context();
    if (auto ran = std::move(builder).run(std::move(context)); !ran)
        fatal("error while running the application: " + ran.error());
}

}  // namespace caseloom
