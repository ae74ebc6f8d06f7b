#pragma once
// The window backend: the context's windows on GTK 3 + WebKitGTK, each showing the embedded page
// with the bridge to the shell's routes.
#include "shell/services/app_builder.hpp"

namespace caseloom::shell::gtk {

struct WindowApp {
    // Closing the window ends the process with 0, a window that cannot be created with "Failed
    // to setup app: …" and 101. Returns only with the error of a failed set-up.
    static result<void> run(services::AppSetup setup, AppContext context);
};

}  // namespace caseloom::shell::gtk
