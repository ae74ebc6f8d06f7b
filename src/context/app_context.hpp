#pragma once
// The program's application context, built from the configuration compiled into it.
#include "shell/core/app_context.hpp"

namespace caseloom::context {

// Builds the whole context. Runs once, on the context thread. Throws std::runtime_error
// ("value required to be valid was an error: <why>") when a validating conversion fails: the
// development-server address, the package version, or a grant's window pattern. In a correct
// build none does; the thread boundary turns the exception into the start-up failure.
shell::AppContext build_app_context();

// The context thread's body: build_app_context's result, unchanged.
shell::AppContext context_thread_body();

}  // namespace caseloom::context
