#pragma once
// The window and its web view: the web view's profile and the embedded scheme, the window of
// the context's settings, the scripts added ahead of the page's own, and the rule that the page
// never leaves the embedded origin.
#include "platform/result.hpp"
#include "shell/core/app_context.hpp"
#include "shell/window/engine.hpp"

#include <webkit2/webkit2.h>

#include <functional>
#include <span>
#include <string>

namespace caseloom::shell::gtk {

// "<XDG data folder>/<identifier>": the web view's storage, with its cache in "cache" below.
std::string profile_dir(std::string_view identifier);

// The web context of every window: its profile, and the requests on the shell's scheme served
// by `events` on the main thread. `events` must outlive it.
WebKitWebContext* make_web_context(std::string_view identifier, window::PageEvents& events);

// What a window's web view reports of its page.
struct PageCallbacks {
    // A call message from the page, with the reply to answer it by.
    std::function<void(WebKitWebView* view, JSCValue* message, WebKitScriptMessageReply* reply)>
        on_message;
    std::function<void()> on_new_document;
};

// Creates the window `settings` describes, its web view with `scripts` injected at document start
// (in order, top frame only) and the bridge's message channel, and starts loading its page.
// `callbacks` must live as long as the window. Returns the web view.
result<WebKitWebView*> open_window(WebKitWebContext* context, const WindowSettings& settings,
                                   const DefaultWindowIcon& icon,
                                   std::span<const std::string> scripts,
                                   const PageCallbacks& callbacks);

// The name of the bridge's message channel, and the channel as the page's script reaches it.
inline constexpr const char* bridge_channel = "caseloom";
inline constexpr std::string_view bridge_channel_object = "window.webkit.messageHandlers.caseloom";

}  // namespace caseloom::shell::gtk
