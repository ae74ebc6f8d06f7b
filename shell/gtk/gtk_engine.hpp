/*
 * Declares GtkEngine, which keeps the shared web context, a web view for each page id, and the
 * per-page state that GTK signals reach.
 */
#pragma once
// The window core's engine on GTK 3 + WebKitGTK 4.1.
#include "shell/gtk/web_window.hpp"
#include "shell/window/engine.hpp"

#include <webkit2/webkit2.h>

#include <functional>
#include <memory>
#include <vector>

namespace caseloom::shell::gtk {

class GtkEngine final : public window::Engine {
  public:
    std::string_view message_channel() const override;
    result<void> start(std::string_view identifier, window::PageEvents& events) override;
    result<void> open_window(window::PageId page, const WindowSettings& settings,
                             const DefaultWindowIcon& icon,
                             std::span<const std::string> scripts) override;
    void evaluate_script(window::PageId page, const std::string& script) override;
    void reload(window::PageId page) override;
    void post_to_main(window::MainTask task) override;
    void run_loop() override;
    [[noreturn]] void restart_process() override;

  private:
    // What the signals of one page's web view reach; lives as long as the window.
    struct PageSignals {
        // Lets the static termination handler get back to the engine's events.
        GtkEngine* engine;
        window::PageId page;
        // The window refers to these, so they must neither move nor die while it is open.
        PageCallbacks callbacks;
    };

    static void on_web_process_terminated(WebKitWebView* view,
                                          WebKitWebProcessTerminationReason reason,
                                          gpointer signals);
    void handle_message(window::PageId page, WebKitWebView* view, JSCValue* value,
                        WebKitScriptMessageReply* reply);

    // Set by start and null until then.
    window::PageEvents* events_ = nullptr;
    WebKitWebContext* web_context_ = nullptr;
    // Indexed by PageId; ids that were never opened hold null.
    std::vector<WebKitWebView*> views_;  // by page
    // Never erased, so every PageSignals lives as long as the engine.
    std::vector<std::unique_ptr<PageSignals>> signals_;
};

}  // namespace caseloom::shell::gtk
