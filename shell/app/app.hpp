#pragma once
// The application this system's window backend runs: GTK 3 + WebKitGTK.
#include "shell/gtk/gtk_engine.hpp"
#include "shell/window/app_builder.hpp"

namespace caseloom::shell::app {

using AppBuilder = window::BasicAppBuilder<gtk::GtkEngine>;

}  // namespace caseloom::shell::app
