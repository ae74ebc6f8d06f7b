#pragma once
// The application builder of every window backend: the plug-ins in the order added and the
// program's command handler, run on the backend's engine with the application context. The
// program builds and runs it through the alias of shell/app and names no backend's types.
#include "shell/window/window_app.hpp"

#include <memory>

namespace caseloom::shell::window {

template <class BackendEngine>
class BasicAppBuilder {
  public:
    BasicAppBuilder& plugin(services::Plugin plugin) {
        setup_.plugins.push_back(std::move(plugin));
        return *this;
    }
    BasicAppBuilder& command_handler(CommandHandler handler) {
        setup_.command_handler = std::move(handler);
        return *this;
    }

    // As run_app: an error when the set-up fails; otherwise never returns.
    result<void> run(AppContext context) && {
        return run_app(std::make_unique<BackendEngine>(), std::move(setup_), std::move(context));
    }

  private:
    AppSetup setup_;
};

}  // namespace caseloom::shell::window
