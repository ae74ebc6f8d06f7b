/*
 * Runs a windowed application on a backend engine. `run_app` starts the worker runtime and builds
 * a `RunningApp`, which assembles the shell services with the program's handler. It then opens
 * each window marked for creation with the bridge script and the plug-ins' page scripts, and hands
 * control to the engine's loop. `RunningApp` is both the sink for events the program emits and the
 * receiver of the engine's page events. Messages become calls routed through the shell's routes,
 * new documents drop a page's listeners, and dead page processes reload the page or end the
 * program.
 */
#include "shell/window/window_app.hpp"

#include "platform/process.hpp"
#include "shell/core/origin.hpp"
#include "shell/core/runtime.hpp"
#include "shell/services/assembled_shell.hpp"
#include "shell/window/bridge_message.hpp"
#include "shell/window/page_process_deaths.hpp"

#include <cstdio>

namespace caseloom::shell::window {
namespace {

using services::AssembledShell;

// A page's index in `pages_` is the `PageId` handed to the engine, so pages are only appended.
struct Page {
    std::string window_label;
    PageProcessDeaths deaths;
};

// The running application. It lives until the process ends, which never returns here.
class RunningApp final : public EventSink, public PageEvents {
  public:
    // The bridge key is made once here and is shared by every window's bridge script.
    RunningApp(std::unique_ptr<Engine> engine, AppContext context,
               std::vector<services::Plugin> plugins, std::unique_ptr<Runtime> runtime)
        : engine_(std::move(engine)),
          context_(std::move(context)),
          plugins_(std::move(plugins)),
          key_(new_bridge_key()),
          runtime_(std::move(runtime)) {}

    // The host functions capture `this`. That holds because `run_app` releases the app and never
    // frees it.
    result<void> build(CommandHandler handler) {
        auto shell = AssembledShell::build(
            context_, plugins_, std::move(handler),
            {.send_event =
                 [this](std::string event, std::string payload, std::optional<EventTarget> to) {
                     send_event(std::move(event), std::move(payload), to);
                 },
             .exit = [](int code) { platform::end_process(code); },
             .restart = [this] { engine_->restart_process(); }});
        if (!shell) return std::unexpected(shell.error());
        shell_ = std::move(*shell);
        return {};
    }

    [[noreturn]] void run() {
        if (auto started = engine_->start(context_.settings.identifier, *this); !started)
            fail_setup(started.error());
        // The bridge script comes first, and the engine runs these scripts in this order at each
        // new document.
        std::vector<std::string> scripts{bridge_script(key_, engine_->message_channel())};
        for (const auto& plugin : plugins_)
            if (!plugin.page_script.empty()) scripts.push_back(plugin.page_script);
        for (const auto& window : context_.settings.windows) {
            if (!window.create) continue;
            // The page is pushed before opening, so `pages_.size() - 1` is its id. Windows not
            // marked for creation get no id, so ids count only the created windows.
            pages_.push_back({window.label, {}});
            auto opened = engine_->open_window(pages_.size() - 1, window,
                                               context_.default_window_icon, scripts);
            if (!opened) fail_setup(opened.error());
        }
        engine_->run_loop();
        // When the loop returns the process ends with code 0, so `run` never returns.
        platform::end_process(0);
    }

    // Events of the program's commands (ShellHandle::emit): to every listener.
    void deliver(std::string_view event, std::string_view payload_json) noexcept override {
        try {
            send_event(std::string(event), std::string(payload_json), std::nullopt);
        } catch (...) {
            // Sending is best effort.
        }
    }

    void on_message(PageId page, std::string_view page_uri, std::string_view text,
                    MessageReply reply) override {
        auto message = read_page_call(page_uri, text, key_);
        // A dropped call gets no reply: the `MessageReply` is destroyed unanswered, which the
        // engine contract lets the engine answer on its own.
        if (!message && message.error().fate == UnroutedCall::Fate::dropped) {
            std::fprintf(stderr, "caseloom: dropped a call %s\n", message.error().why.c_str());
            return;
        }
        if (!message) {
            // The page learns why, and nothing of the call is routed.
            std::fprintf(stderr, "caseloom: could not read a call: %s\n",
                         message.error().why.c_str());
            reply(reply_text(unreadable_call_answer(message.error().why)));
            return;
        }
        // The sink may be called from a worker task, as with `answer_from_task`. So the reply text
        // is built where the answer arrives, and the reply itself is posted to run on the main
        // thread, as `MessageReply` requires.
        AnswerSink sink = [this, reply = std::move(reply)](Answer answer) mutable {
            engine_->post_to_main(
                [reply = std::move(reply), text = reply_text(answer)]() mutable { reply(text); });
        };
        // The window label serves as both labels of the call's source. The origin is the embedded
        // one, because `read_page_call` refused every other.
        const std::string& label = pages_[page].window_label;
        Call call(std::move(message->name), std::move(message->payload),
                  CallSource{label, label, std::string(embedded_origin)},
                  ShellHandle(self_, *runtime_), std::move(sink));
        route_call(std::move(call), shell_->routes());
    }

    void on_new_document(PageId page) override {
        // A new document has none of the old listeners, so the page's registrations are forgotten.
        shell_->events().forget_page(pages_[page].window_label);
    }

    // The page is reloaded and starts anew, as after a reload of its own; dying again soon after
    // ends the program.
    void on_page_process_died(PageId page, std::string_view why) override {
        const std::string what = "the web process of the window \"" + pages_[page].window_label +
                                 "\" " + std::string(why);
        // For example, deaths at 0 s and 12 s each reload the page, while a third at 19 s is
        // within ten seconds of the last and ends the program.
        if (pages_[page].deaths.on_death(PageProcessDeaths::Clock::now()) ==
            PageProcessDeaths::Response::end_program) {
            end_with_main_fatal_error(what + " again soon after a reload; giving up");
        }
        std::fprintf(stderr, "caseloom: %s; reloading the page\n", what.c_str());
        engine_->reload(page);
    }

    AssetResponse on_scheme_request(std::string_view uri) override {
        return serve_asset(*context_.page_assets, uri);
    }

    // The sink that the ShellHandle of every call shares; set once the app has an owner.
    std::shared_ptr<EventSink> self_;

  private:
    [[noreturn]] static void fail_setup(const std::string& error) {
        end_with_main_fatal_error("Failed to setup app: " + error);
    }

    // Who listens is decided as the event is sent; the page runs it on the main thread, after
    // everything posted before it.
    void send_event(std::string event, std::string payload, std::optional<EventTarget> to) {
        // Listeners are chosen now, on the sender's thread. At delivery each is checked again with
        // `listening`, so one removed in between is skipped.
        auto deliveries = shell_->events().deliveries(event, to);
        if (deliveries.empty()) return;
        engine_->post_to_main([this, event = std::move(event), payload = std::move(payload),
                               deliveries = std::move(deliveries)] {
            for (const auto& delivery : deliveries) {
                // A delivery whose label matches no page is skipped.
                const auto page = find_page(delivery.webview_label);
                if (!page || !shell_->events().listening(delivery.event_id)) continue;
                engine_->evaluate_script(*page, event_delivery_script(delivery.handler, event,
                                                                      delivery.event_id, payload));
            }
        });
    }

    std::optional<PageId> find_page(std::string_view label) const {
        for (PageId page = 0; page < pages_.size(); ++page)
            if (pages_[page].window_label == label) return page;
        return std::nullopt;
    }

    std::unique_ptr<Engine> engine_;
    AppContext context_;
    std::vector<services::Plugin> plugins_;
    std::string key_;
    std::unique_ptr<Runtime> runtime_;
    std::unique_ptr<AssembledShell> shell_;
    std::vector<Page> pages_;
};

}  // namespace

result<void> run_app(std::unique_ptr<Engine> engine, AppSetup setup, AppContext context) {
    auto runtime = Runtime::start();
    // Fails before anything is built or any window opens.
    if (!runtime) return std::unexpected("failed to start the worker threads: " + runtime.error());
    auto app = std::make_unique<RunningApp>(std::move(engine), std::move(context),
                                            std::move(setup.plugins), std::move(*runtime));
    // On a failed build the error is returned and the app is freed before any window opens.
    if (auto built = app->build(std::move(setup.command_handler)); !built) return built;
    // Never freed: the process ends from inside the loop.
    RunningApp* running = app.release();
    // A shared pointer with a no-op deleter lets every `ShellHandle` share the sink without ever
    // freeing the app.
    running->self_ = std::shared_ptr<EventSink>(running, [](EventSink*) {});
    running->run();
}

}  // namespace caseloom::shell::window
