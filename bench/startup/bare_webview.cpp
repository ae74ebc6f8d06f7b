// The natural limit for the program's start-up: a bare WebKitGTK window that loads one page from
// a custom scheme out of memory and answers one bridge call. Prints "answered" when the call
// arrives, then replies.
//   bare_webview                    WebKit's own rendering choice
//   bare_webview --acceleration-off hardware acceleration off, as the program sets it where the
//                                   display's GL renders in software
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstring>

namespace {

// Shows a bare WebKitGTK window whose page comes from memory through the "bare" scheme; the page's
// script posts one message to the "bare" handler and appends the reply to the body. main checks
// the arguments, registers the scheme on a new web context and the reply handler on a content
// manager, optionally turns acceleration off, then builds the view from all three and loads the
// page. serve answers each scheme request with this text, and on_message prints "answered" and
// resolves the page's promise with a JSON string.
constexpr const char* page =
    "<!doctype html><html><head><meta charset=utf-8><title>bare</title></head><body>"
    "<h1>bare</h1><script>"
    "window.webkit.messageHandlers.bare.postMessage('{\"name\":\"first\"}')"
    ".then((reply) => { document.body.append(reply); });"
    "</script></body></html>";

void serve(WebKitURISchemeRequest* request, gpointer) {
    // No free function is passed because page is a string literal with static storage.
    GInputStream* body = g_memory_input_stream_new_from_data(page, std::strlen(page), nullptr);
    webkit_uri_scheme_request_finish(request, body, std::strlen(page), "text/html");
    g_object_unref(body);
}

gboolean on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                    gpointer) {
    std::printf("answered\n");
    // Flushed at once because stdout is fully buffered when piped, so a reader would otherwise not
    // see "answered" until exit.
    std::fflush(stdout);
    // The answer is made in the same JavaScript context as the posted value, so the page's promise
    // can receive it.
    JSCValue* answer = jsc_value_new_string(jsc_value_get_context(value), "{\"ok\":true}");
    webkit_script_message_reply_return_value(reply, answer);
    g_object_unref(answer);
    return TRUE;
}

}  // namespace

int main(int argc, char** argv) {
    gtk_init(&argc, &argv);
    // gtk_init runs first and strips GTK's own options, so argv holds only this program's flags;
    // "bare_webview --x" gives argc 2 with acceleration_off false and exits with 2.
    const bool acceleration_off = argc > 1 && std::strcmp(argv[1], "--acceleration-off") == 0;
    if (argc > 2 || (argc == 2 && !acceleration_off)) {
        std::fprintf(stderr, "usage: bare_webview [--acceleration-off]\n");
        return 2;
    }
    WebKitWebContext* context = webkit_web_context_new();
    webkit_web_context_register_uri_scheme(context, "bare", serve, nullptr, nullptr);
    WebKitUserContentManager* manager = webkit_user_content_manager_new();
    // The detail "bare" must match the name registered below and the page's messageHandlers.bare,
    // or the call never reaches on_message.
    g_signal_connect(manager, "script-message-with-reply-received::bare", G_CALLBACK(on_message),
                     nullptr);
    webkit_user_content_manager_register_script_message_handler_with_reply(manager, "bare",
                                                                           nullptr);
    WebKitSettings* settings = webkit_settings_new();
    if (acceleration_off) {
        webkit_settings_set_hardware_acceleration_policy(settings,
                                                         WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    }
    auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                              "user-content-manager", manager, "settings", settings,
                                              nullptr));
    g_object_unref(settings);
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), "bare");
    gtk_window_set_default_size(GTK_WINDOW(window), 700, 675);
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    // The address uses the scheme registered on this view's context, so serve supplies the page.
    webkit_web_view_load_uri(view, "bare://localhost/index.html");
    gtk_widget_show_all(window);
    gtk_main();
    return 0;
}
