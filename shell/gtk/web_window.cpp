/*
 * Builds the shared web context and each window. The context stores its data under the profile
 * folder and serves the embedded scheme through PageEvents. Each window gets its own content
 * manager with the injected scripts and the bridge channel, a navigation policy that keeps the
 * page on the embedded origin, and handlers that end the process when the window closes. Page
 * messages and committed loads go out through the PageCallbacks given to open_window, which are
 * reached by pointer.
 */
#include "shell/gtk/web_window.hpp"

#include "platform/process.hpp"
#include "shell/core/origin.hpp"
#include "shell/gtk/render_policy.hpp"
#include "shell/gtk/scheme_response.hpp"
#include "shell/services/glib_handle.hpp"

#include <glib/gstdio.h>

#include <cstdio>

namespace caseloom::shell::gtk {
namespace {

using services::GCharPtr;
using services::GObjectPtr;
using UserScript = platform::Handle<WebKitUserScript*, webkit_user_script_unref>;

// Answers each request on the scheme at once with whatever PageEvents returns for its URI; events
// is the PageEvents given to make_web_context.
void serve_request(WebKitURISchemeRequest* request, gpointer events) {
    const auto reply = scheme_response(static_cast<window::PageEvents*>(events)->on_scheme_request(
        webkit_uri_scheme_request_get_uri(request)));
    webkit_uri_scheme_request_finish_with_response(request, reply.get());
}

// The page stays on the embedded origin: other navigations and new windows are refused. Links
// to other sites reach the opener and shell plug-ins through their page scripts instead.
gboolean decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                       WebKitPolicyDecisionType type, gpointer) {
    // FALSE lets WebKit apply its default handling to responses.
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
    // Only navigations to the embedded origin are used; new-window requests and other targets fall
    // through to ignore.
    if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
        auto* action = webkit_navigation_policy_decision_get_navigation_action(
            WEBKIT_NAVIGATION_POLICY_DECISION(decision));
        const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
        if (uri && is_embedded_origin(uri)) {
            webkit_policy_decision_use(decision);
            return TRUE;
        }
    }
    webkit_policy_decision_ignore(decision);
    return TRUE;
}

gboolean on_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                    gpointer data) {
    // data is the view/callbacks pair allocated in open_window, freed when its handler is
    // disconnected.
    auto* parts = static_cast<std::pair<WebKitWebView*, const PageCallbacks*>*>(data);
    parts->second->on_message(parts->first, message, reply);
    // TRUE tells WebKit the message is handled here and that the reply will be answered through
    // the callback.
    return TRUE;
}

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
    // Committed fires once as each new document starts, reloads included; data is the
    // PageCallbacks' on_new_document.
    if (event == WEBKIT_LOAD_COMMITTED) (*static_cast<const std::function<void()>*>(data))();
}

gboolean on_delete(GtkWidget*, GdkEvent*, gpointer) {
    // Closing any window ends the whole process with code 0, and the handler never returns.
    platform::end_process(0);
}
void on_destroy(GtkWidget*, gpointer) {
    // Covers a window that is destroyed without a delete event.
    platform::end_process(0);
}

void set_icon(GtkWindow* window, const DefaultWindowIcon& icon) {
    // The pixbuf refers to the pixels where they lie.
    const GObjectPtr<GdkPixbuf> pixbuf(
        gdk_pixbuf_new_from_data(icon.rgba.data(), GDK_COLORSPACE_RGB, TRUE, 8, icon.width,
                                 icon.height, icon.width * 4, nullptr, nullptr));
    gtk_window_set_icon(window, pixbuf.get());
}

void set_size_limits(GtkWindow* window, const WindowSettings& settings) {
    GdkGeometry geometry{};
    int hints = 0;
    // A bound given on one axis only leaves the other at 0 for a minimum or G_MAXINT for a
    // maximum: max_width 800 alone gives 800 by G_MAXINT.
    if (settings.min_width || settings.min_height) {
        geometry.min_width = static_cast<int>(settings.min_width.value_or(0));
        geometry.min_height = static_cast<int>(settings.min_height.value_or(0));
        hints |= GDK_HINT_MIN_SIZE;
    }
    if (settings.max_width || settings.max_height) {
        geometry.max_width = settings.max_width ? static_cast<int>(*settings.max_width) : G_MAXINT;
        geometry.max_height =
            settings.max_height ? static_cast<int>(*settings.max_height) : G_MAXINT;
        hints |= GDK_HINT_MAX_SIZE;
    }
    // No hints are set when no limit is given.
    if (hints) gtk_window_set_geometry_hints(window, nullptr, &geometry, GdkWindowHints(hints));
}

GObjectPtr<WebKitUserContentManager> content_manager(std::span<const std::string> scripts) {
    GObjectPtr<WebKitUserContentManager> manager(webkit_user_content_manager_new());
    for (const auto& source : scripts) {
        // Injected at document start in the top frame only, in the order given; the handle drops
        // its own reference once the script is added.
        const UserScript script(
            webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                   WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr));
        webkit_user_content_manager_add_script(manager.get(), script.get());
    }
    return manager;
}

}  // namespace

std::string profile_dir(std::string_view identifier) {
    const GCharPtr path(
        g_build_filename(g_get_user_data_dir(), std::string(identifier).c_str(), nullptr));
    return path.get();
}

WebKitWebContext* make_web_context(std::string_view identifier, window::PageEvents& events) {
    const auto data_dir = profile_dir(identifier);
    const auto cache_dir = data_dir + "/cache";
    // Creates the profile folder with owner-only permissions; folders that already exist are left
    // as they are.
    g_mkdir_with_parents(data_dir.c_str(), 0700);
    const GObjectPtr<WebKitWebsiteDataManager> data(
        webkit_website_data_manager_new("base-data-directory", data_dir.c_str(),
                                        "base-cache-directory", cache_dir.c_str(), nullptr));
    WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(data.get());

    const std::string origin(embedded_origin);
    const std::string scheme = origin.substr(0, origin.find(':'));
    webkit_web_context_register_uri_scheme(context, scheme.c_str(), serve_request, &events,
                                           nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    // Secure makes pages on the scheme secure contexts; CORS-enabled lets their fetches take part
    // in CORS.
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
    return context;
}

result<WebKitWebView*> open_window(WebKitWebContext* context, const WindowSettings& settings,
                                   const DefaultWindowIcon& icon,
                                   std::span<const std::string> scripts,
                                   const PageCallbacks& callbacks) {
    const auto manager = content_manager(scripts);
    const GObjectPtr<WebKitSettings> view_settings(web_view_settings(gdk_display_get_default()));
    auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                              "user-content-manager", manager.get(), "settings",
                                              view_settings.get(), nullptr));
    if (!view) return std::unexpected("the web view could not be created");
    // Freed by the destroy notify below when the handler is disconnected.
    auto* binding = new std::pair<WebKitWebView*, const PageCallbacks*>(view, &callbacks);
    g_signal_connect_data(
        manager.get(),
        (std::string("script-message-with-reply-received::") + bridge_channel).c_str(),
        G_CALLBACK(on_message), binding,
        [](gpointer data, GClosure*) {
            delete static_cast<std::pair<WebKitWebView*, const PageCallbacks*>*>(data);
        },
        GConnectFlags(0));
    // A null world name registers the channel in the default script world.
    if (!webkit_user_content_manager_register_script_message_handler_with_reply(
            manager.get(), bridge_channel, nullptr))
        return std::unexpected("the bridge's message channel could not be registered");

    g_signal_connect(view, "decide-policy", G_CALLBACK(decide_policy), nullptr);
    g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed),
                     const_cast<std::function<void()>*>(&callbacks.on_new_document));

    auto* window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    gtk_window_set_title(window, settings.title.c_str());
    gtk_window_set_default_size(window, static_cast<int>(settings.width),
                                static_cast<int>(settings.height));
    set_size_limits(window, settings);
    gtk_window_set_resizable(window, settings.resizable);
    gtk_window_set_decorated(window, settings.decorations);
    gtk_window_set_deletable(window, settings.closable);
    gtk_window_set_keep_above(window, settings.always_on_top);
    gtk_window_set_keep_below(window, settings.always_on_bottom);
    gtk_window_set_skip_taskbar_hint(window, settings.skip_taskbar);
    gtk_window_set_accept_focus(window, settings.focus);
    if (settings.centered) {
        gtk_window_set_position(window, GTK_WIN_POS_CENTER);
    } else if (settings.x && settings.y) {
        gtk_window_move(window, *settings.x, *settings.y);
    }
    set_icon(window, icon);
    g_signal_connect(window, "delete-event", G_CALLBACK(on_delete), nullptr);
    g_signal_connect(window, "destroy", G_CALLBACK(on_destroy), nullptr);
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));

    // The page's address is the embedded origin, a slash and the configured content path, for
    // example the origin plus "/index.html".
    const std::string uri = std::string(embedded_origin) + "/" + settings.content;
    webkit_web_view_load_uri(view, uri.c_str());
    // Set before the window is shown, so it appears maximised or full screen.
    if (settings.maximized) gtk_window_maximize(window);
    if (settings.fullscreen) gtk_window_fullscreen(window);
    if (settings.visible) {
        gtk_widget_show_all(GTK_WIDGET(window));
        // Focus goes to the view only when the window is shown and accepts focus.
        if (settings.focus) gtk_widget_grab_focus(GTK_WIDGET(view));
    }
    return view;
}

}  // namespace caseloom::shell::gtk
