/*
 * Runs the program's windows on GTK around a headless shell. build gives the shell its ways to
 * send events, exit and restart, and must come before run. run opens every window marked for
 * creation, with the bridge script built from a fresh key ahead of the plugin page scripts, then
 * enters the GTK loop, which the process leaves only by ending. Page calls are read against the
 * key and routed with a sink that posts the answer to the main thread. Events are evaluated there
 * in each listening view.
 */
#include "shell/gtk/window_app.hpp"

#include "platform/process.hpp"
#include "shell/gtk/bridge_message.hpp"
#include "shell/gtk/main_queue.hpp"
#include "shell/gtk/process_end.hpp"
#include "shell/gtk/web_process_deaths.hpp"
#include "shell/gtk/web_window.hpp"
#include "shell/origin.hpp"
#include "shell/runtime.hpp"
#include "shell/services/glib_handle.hpp"
#include "shell/services/headless_shell.hpp"

#include <gtk/gtk.h>

#include <cstdio>
#include <memory>

namespace caseloom::shell::gtk {
namespace {

using services::GCharPtr;
using services::GObjectPtr;
using services::HeadlessShell;

// A reply to the page, released on the main thread whoever drops it.
struct PendingReply {
    WebKitScriptMessageReply* reply;
    JSCContext* js;
};
// This is the deleter of ReplyPtr: the unrefs and the delete run in a task on the main thread.
void release_on_main(PendingReply* pending) {
    post_to_main([pending] {
        webkit_script_message_reply_unref(pending->reply);
        g_object_unref(pending->js);
        delete pending;
    });
}
using ReplyPtr = platform::Handle<PendingReply*, release_on_main>;

// One opened window: its label, its web view and the record of its web process deaths.
struct Page {
    std::string window_label;
    WebKitWebView* view;
    WebProcessDeaths deaths;
};

// The running application. It lives until the process ends, which never returns here.
class RunningApp final : public EventSink {
  public:
    RunningApp(AppContext context, std::vector<services::Plugin> plugins,
               std::unique_ptr<Runtime> runtime)
        : context_(std::move(context)),
          plugins_(std::move(plugins)),
          key_(new_bridge_key()),
          runtime_(std::move(runtime)) {}

    result<void> build(CommandHandler handler) {
        auto shell = HeadlessShell::build(
            context_, plugins_, std::move(handler),
            {.send_event =
                 [this](std::string event, std::string payload, std::optional<EventTarget> to) {
                     send_event(std::move(event), std::move(payload), to);
                 },
             .exit = [](int code) { platform::end_process(code); },
             .restart = [] { restart_process(); }});
        if (!shell) return std::unexpected(shell.error());
        shell_ = std::move(*shell);
        return {};
    }

    [[noreturn]] void run() {
        if (!gtk_init_check(nullptr, nullptr)) {
            const char* display = g_getenv("DISPLAY");
            fail_setup(std::string("cannot open display: ") + (display ? display : ""));
        }
        web_context_ = make_web_context(context_.settings.identifier, *context_.page_assets);
        // The bridge script comes first, so it runs before the plugin scripts at document start.
        std::vector<std::string> scripts{bridge_script(key_)};
        for (const auto& plugin : plugins_)
            if (!plugin.page_script.empty()) scripts.push_back(plugin.page_script);
        for (const auto& window : context_.settings.windows) {
            if (!window.create) continue;
            auto opened = open_window(web_context_, window, context_.default_window_icon, scripts,
                                      on_message_, page_reset(window.label));
            // fail_setup ends the process with 101, so a window that fails to open stops the rest
            // from opening.
            if (!opened) fail_setup(opened.error());
            g_signal_connect(*opened, "web-process-terminated",
                             G_CALLBACK(on_web_process_terminated), this);
            pages_.push_back({window.label, *opened, {}});
        }
        // Returns only if the GTK loop quits; the process then ends with 0.
        gtk_main();
        platform::end_process(0);
    }

    // Events of the program's commands (ShellHandle::emit): to every listener.
    void deliver(std::string_view event, std::string_view payload_json) noexcept override {
        // deliver is noexcept, so a throw while queueing the event is swallowed here rather than
        // ending the process.
        try {
            send_event(std::string(event), std::string(payload_json), std::nullopt);
        } catch (...) {
            // Sending is best effort.
        }
    }

  private:
    [[noreturn]] static void fail_setup(const std::string& error) {
        report_fatal("main", "Failed to setup app: " + error);
        platform::end_process(101);
    }

    // Who listens is decided as the event is sent; the page runs it on the main thread, after
    // everything posted before it.
    void send_event(std::string event, std::string payload, std::optional<EventTarget> to) {
        auto deliveries = shell_->events().deliveries(event, to);
        if (deliveries.empty()) return;
        // The values move into the task; the view lookup and the script run later on the main
        // thread.
        post_to_main([this, event = std::move(event), payload = std::move(payload),
                      deliveries = std::move(deliveries)] {
            for (const auto& delivery : deliveries) {
                WebKitWebView* view = find_view(delivery.webview_label);
                // Checked again when the task runs, because a listener may have gone, or no window
                // may bear the label.
                if (!view || !shell_->events().listening(delivery.event_id)) continue;
                const auto script =
                    event_delivery_script(delivery.handler, event, delivery.event_id, payload);
                webkit_web_view_evaluate_javascript(view, script.c_str(), -1, nullptr, nullptr,
                                                    nullptr, nullptr, nullptr);
            }
        });
    }

    WebKitWebView* find_view(std::string_view label) const {
        for (const auto& page : pages_)
            if (page.window_label == label) return page.view;
        return nullptr;
    }

    // Kept behind unique_ptr so the reference handed to open_window stays valid as resets_ grows.
    std::function<void()>& page_reset(const std::string& label) {
        resets_.push_back(std::make_unique<std::function<void()>>(
            [this, label] { shell_->events().forget_page(label); }));
        return *resets_.back();
    }

    Page* find_page(WebKitWebView* view) {
        for (auto& page : pages_)
            if (page.view == view) return &page;
        return nullptr;
    }

    // A dead web process: the page is reloaded and starts anew, as after a reload of its own;
    // dying again soon after ends the program.
    static void on_web_process_terminated(WebKitWebView* view,
                                          WebKitWebProcessTerminationReason reason, gpointer app) {
        // Views that are not in pages_ are ignored.
        Page* page = static_cast<RunningApp*>(app)->find_page(view);
        if (!page) return;
        const std::string what = "the web process of the window \"" + page->window_label + "\" " +
                                 std::string(termination_text(reason));
        // on_death records this death; a second death within ten seconds of the last one asks to
        // end the program.
        if (page->deaths.on_death(WebProcessDeaths::Clock::now()) ==
            WebProcessDeaths::Response::end_program) {
            report_fatal("main", what + " again soon after a reload; giving up");
            platform::end_process(101);
        }
        std::fprintf(stderr, "caseloom: %s; reloading the page\n", what.c_str());
        webkit_web_view_reload(view);
    }

    void handle_message(WebKitWebView* view, JSCValue* value, WebKitScriptMessageReply* reply) {
        const Page* page = find_page(view);
        const char* uri = webkit_web_view_get_uri(view);
        const GCharPtr text(jsc_value_to_string(value));
        // A view not found in pages_ is read with an empty URI, as is one that has no URI yet.
        auto message = read_page_call(page && uri ? uri : "", text ? text.get() : "", key_);
        // A dropped call gets no reply at all.
        if (!message && message.error().fate == UnroutedCall::Fate::dropped) {
            std::fprintf(stderr, "caseloom: dropped a call %s\n", message.error().why.c_str());
            return;
        }
        if (!message) {
            // The page learns why, and nothing of the call is routed.
            std::fprintf(stderr, "caseloom: could not read a call: %s\n",
                         message.error().why.c_str());
            // Answered at once in the message's own JS context, since this handler runs on the
            // main thread.
            const GObjectPtr<JSCValue> rejection(jsc_value_new_string(
                jsc_value_get_context(value),
                reply_text(unreadable_call_answer(message.error().why)).c_str()));
            webkit_script_message_reply_return_value(reply, rejection.get());
            return;
        }
        ReplyPtr pending(new PendingReply{webkit_script_message_reply_ref(reply),
                                          JSC_CONTEXT(g_object_ref(jsc_value_get_context(value)))});
        // Whatever thread answers, the text is returned to the page in a main-thread task that
        // runs after anything posted earlier; the pending references are released on the main
        // thread too.
        AnswerSink sink = [pending = std::move(pending)](Answer answer) mutable {
            post_to_main([pending = std::move(pending), text = reply_text(answer)] {
                const GObjectPtr<JSCValue> value(jsc_value_new_string(pending->js, text.c_str()));
                webkit_script_message_reply_return_value(pending->reply, value.get());
            });
        };
        // The source names the window by its label twice and gives the embedded origin.
        Call call(std::move(message->name), std::move(message->payload),
                  CallSource{page->window_label, page->window_label, std::string(embedded_origin)},
                  ShellHandle(self_, *runtime_), std::move(sink));
        route_call(std::move(call), shell_->routes());
    }

    AppContext context_;
    std::vector<services::Plugin> plugins_;
    std::string key_;
    std::unique_ptr<Runtime> runtime_;
    // Set by build; send_event, page_reset and handle_message use it.
    std::unique_ptr<HeadlessShell> shell_;
    WebKitWebContext* web_context_ = nullptr;
    std::vector<Page> pages_;
    std::vector<std::unique_ptr<std::function<void()>>> resets_;
    MessageHandler on_message_ = [this](WebKitWebView* view, JSCValue* value,
                                        WebKitScriptMessageReply* reply) {
        handle_message(view, value, reply);
    };

  public:
    // The sink that the ShellHandle of every call shares; set once the app has an owner.
    std::shared_ptr<EventSink> self_;
};

}  // namespace

// Starts the worker runtime first; a failure there returns before anything else is built.
result<void> WindowApp::run(services::AppSetup setup, AppContext context) {
    auto runtime = Runtime::start();
    if (!runtime) return std::unexpected("failed to start the worker threads: " + runtime.error());
    auto app = std::make_unique<RunningApp>(std::move(context), std::move(setup.plugins),
                                            std::move(*runtime));
    // A build error returns here, while app still owns and frees the RunningApp.
    if (auto built = app->build(std::move(setup.command_handler)); !built) return built;
    // Never freed: the process ends from inside the loop.
    RunningApp* running = app.release();
    // A shared_ptr with a no-op deleter, so the calls' ShellHandles can share the app without ever
    // deleting it.
    running->self_ = std::shared_ptr<EventSink>(running, [](EventSink*) {});
    // Never returns, because run ends the process.
    running->run();
}

}  // namespace caseloom::shell::gtk
