/*
 * Implements the window core's engine on GTK and WebKitGTK, with pages keyed by id. start
 * initialises GTK and builds the one web context that every window shares, so it must run before
 * open_window. open_window creates a window per page, keeps its web view in views_ under that id,
 * and wires the view's messages, new documents and web process deaths to the PageEvents given to
 * start. Replies to page messages are held by reference-counted handles, and their release is
 * posted to the main thread.
 */
#include "shell/gtk/gtk_engine.hpp"

#include "platform/handle.hpp"
#include "shell/gtk/main_queue.hpp"
#include "shell/gtk/restart.hpp"
#include "shell/gtk/termination_text.hpp"
#include "shell/services/glib_handle.hpp"

#include <gtk/gtk.h>

namespace caseloom::shell::gtk {
namespace {

using services::GCharPtr;
using services::GObjectPtr;

// A reply to the page, released on the main thread whoever drops it.
struct PendingReply {
    // One reference each, taken in handle_message; release_on_main drops both together.
    WebKitScriptMessageReply* reply;
    JSCContext* js;
};
// This is the deleter of ReplyPtr: the unrefs and the delete wait for a queued task on the main
// thread.
void release_on_main(PendingReply* pending) {
    post_to_main([pending] {
        webkit_script_message_reply_unref(pending->reply);
        g_object_unref(pending->js);
        delete pending;
    });
}
using ReplyPtr = platform::Handle<PendingReply*, release_on_main>;

}  // namespace

std::string_view GtkEngine::message_channel() const {
    return bridge_channel_object;
}

result<void> GtkEngine::start(std::string_view identifier, window::PageEvents& events) {
    // Fails when no display opens; the message carries $DISPLAY, or nothing after the colon when
    // it is unset.
    if (!gtk_init_check(nullptr, nullptr)) {
        const char* display = g_getenv("DISPLAY");
        return std::unexpected(std::string("cannot open display: ") + (display ? display : ""));
    }
    // events must outlive the engine, because every window's callbacks and the scheme handler
    // reach it through this pointer.
    events_ = &events;
    web_context_ = make_web_context(identifier, events);
    return {};
}

result<void> GtkEngine::open_window(window::PageId page, const WindowSettings& settings,
                                    const DefaultWindowIcon& icon,
                                    std::span<const std::string> scripts) {
    // Held through unique_ptr so each PageSignals keeps its address as signals_ grows; the
    // window's callbacks and the termination handler point into it.
    signals_.push_back(std::make_unique<PageSignals>(PageSignals{this, page, {}}));
    PageSignals* signals = signals_.back().get();
    signals->callbacks = {
        .on_message =
            [this, page](WebKitWebView* view, JSCValue* value, WebKitScriptMessageReply* reply) {
                handle_message(page, view, value, reply);
            },
        .on_new_document = [this, page] { events_->on_new_document(page); }};
    auto opened = gtk::open_window(web_context_, settings, icon, scripts, signals->callbacks);
    if (!opened) return std::unexpected(opened.error());
    g_signal_connect(*opened, "web-process-terminated", G_CALLBACK(on_web_process_terminated),
                     signals);
    // Grows views_ to cover the id and leaves unopened ids null: opening page 3 first gives four
    // slots, with 0 to 2 null.
    if (views_.size() <= page) views_.resize(page + 1, nullptr);
    views_[page] = *opened;
    return {};
}

void GtkEngine::evaluate_script(window::PageId page, const std::string& script) {
    // No cancellable and no callback, so the result and any script error are not seen here; the
    // page must already be open.
    webkit_web_view_evaluate_javascript(views_[page], script.c_str(), -1, nullptr, nullptr, nullptr,
                                        nullptr, nullptr);
}

void GtkEngine::reload(window::PageId page) {
    webkit_web_view_reload(views_[page]);
}

void GtkEngine::post_to_main(window::MainTask task) {
    gtk::post_to_main(std::move(task));
}

void GtkEngine::run_loop() {
    gtk_main();
}

void GtkEngine::restart_process() {
    gtk::restart_process();
}

void GtkEngine::on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason,
                                          gpointer data) {
    const auto* signals = static_cast<const PageSignals*>(data);
    signals->engine->events_->on_page_process_died(signals->page, termination_text(reason));
}

void GtkEngine::handle_message(window::PageId page, WebKitWebView* view, JSCValue* value,
                               WebKitScriptMessageReply* reply) {
    const char* uri = webkit_web_view_get_uri(view);
    const GCharPtr text(jsc_value_to_string(value));
    // Takes its own references to the reply and to the page's JS context, so both stay valid after
    // this handler returns and until the responder below is destroyed.
    ReplyPtr pending(new PendingReply{webkit_script_message_reply_ref(reply),
                                      JSC_CONTEXT(g_object_ref(jsc_value_get_context(value)))});
    events_->on_message(page, uri ? uri : "", text ? text.get() : "",
                        [pending = std::move(pending)](std::string_view reply_text) {
                            const GObjectPtr<JSCValue> answer(
                                jsc_value_new_string(pending->js, std::string(reply_text).c_str()));
                            webkit_script_message_reply_return_value(pending->reply, answer.get());
                        });
}

}  // namespace caseloom::shell::gtk
