#pragma once
// The window and its web view: the web view's profile and the embedded scheme, the window of
// the context's settings, the scripts added ahead of the page's own, and the rule that the page
// never leaves the embedded origin.
#include "platform/result.hpp"
#include "shell/app_context.hpp"

#include <webkit2/webkit2.h>

#include <expected>
#include <functional>
#include <span>
#include <string>

namespace caseloom::shell::gtk {

// "<XDG data folder>/<identifier>": the web view's storage, with its cache in "cache" below.
std::string profile_dir(std::string_view identifier);

// The web context of every window: its profile, and the embedded assets served on the shell's
// scheme from the main thread. `assets` must outlive it.
WebKitWebContext* make_web_context(std::string_view identifier, const PageAssets& assets);

// A call message from the page, with the reply to answer it by.
using MessageHandler =
    std::function<void(WebKitWebView* view, JSCValue* message, WebKitScriptMessageReply* reply)>;

// Creates the window `settings` describes, its web view with `scripts` injected at document start
// (in order, top frame only) and the bridge's message channel, and starts loading its page.
// `on_message` and `on_new_document` must live as long as the window. Returns the web view.
result<WebKitWebView*> open_window(WebKitWebContext* context, const WindowSettings& settings,
                                   const DefaultWindowIcon& icon,
                                   std::span<const std::string> scripts,
                                   const MessageHandler& on_message,
                                   const std::function<void()>& on_new_document);

// The name of the bridge's message channel (window.webkit.messageHandlers.<name>).
inline constexpr const char* bridge_channel = "caseloom";

}  // namespace caseloom::shell::gtk
