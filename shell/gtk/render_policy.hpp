#pragma once
// How the web view draws. Where the display's GL renders in software (no GPU: virtual machines,
// remote desktops, virtual frame buffers), compositing costs more than it saves, so WebKit's
// hardware acceleration is off; where a GPU renders, WebKit's own choice stands.
#include <webkit2/webkit2.h>

#include <string_view>

namespace caseloom::shell::gtk {

// Whether `extensions`, a space-separated EGL extension list, names `name`.
bool has_egl_extension(const char* extensions, std::string_view name);

// Whether the EGL device behind `display` is Mesa's software device. WebKit opens the same EGL
// display on the same connection at start-up, so asking first costs nothing extra.
bool renders_in_software(GdkDisplay* display);

// The web view settings for `display`.
WebKitSettings* web_view_settings(GdkDisplay* display);

}  // namespace caseloom::shell::gtk
