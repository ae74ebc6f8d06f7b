#pragma once
// The application this system's window backend runs: GTK 3 + WebKitGTK.
#include "shell/gtk/window_app.hpp"
#include "shell/services/app_builder.hpp"

namespace caseloom::shell::app {

using AppBuilder = services::BasicAppBuilder<gtk::WindowApp>;

}  // namespace caseloom::shell::app
