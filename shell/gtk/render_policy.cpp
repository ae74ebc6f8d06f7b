/*
 * Decides whether WebKit's hardware acceleration is turned off by asking EGL which device draws
 * GDK's display. The EXT entry points are looked up at run time, and the GDK backend picks the EGL
 * platform. A missing function, an unknown backend or a failed query answers no, which leaves
 * WebKit's default policy.
 */
#include "shell/gtk/render_policy.hpp"

#include <algorithm>

#include <EGL/egl.h>
#include <EGL/eglext.h>
#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif
#ifdef GDK_WINDOWING_WAYLAND
#include <gdk/gdkwayland.h>
#endif

namespace caseloom::shell::gtk {
namespace {

// Null when the EGL library does not offer the function.
template <class Function>
Function egl_function(const char* name) {
    return reinterpret_cast<Function>(eglGetProcAddress(name));
}

EGLDisplay egl_display_of(GdkDisplay* display) {
    const auto get_display =
        egl_function<PFNEGLGETPLATFORMDISPLAYEXTPROC>("eglGetPlatformDisplayEXT");
    if (!get_display) return EGL_NO_DISPLAY;
#ifdef GDK_WINDOWING_X11
    if (GDK_IS_X11_DISPLAY(display))
        return get_display(EGL_PLATFORM_X11_KHR, gdk_x11_display_get_xdisplay(display), nullptr);
#endif
#ifdef GDK_WINDOWING_WAYLAND
    if (GDK_IS_WAYLAND_DISPLAY(display))
        return get_display(EGL_PLATFORM_WAYLAND_KHR, gdk_wayland_display_get_wl_display(display),
                           nullptr);
#endif
    return EGL_NO_DISPLAY;
}

}  // namespace

// Compares each whole space-separated token, so a name that is only a prefix of another does not
// match. For "EGL_A EGL_B" and "EGL_B", the first token ends at 5, six characters are removed, and
// the rest "EGL_B" matches. A null or empty list gives false.
bool has_egl_extension(const char* extensions, std::string_view name) {
    std::string_view rest = extensions ? extensions : "";
    while (!rest.empty()) {
        const std::size_t end = std::min(rest.find(' '), rest.size());
        if (rest.substr(0, end) == name) return true;
        rest.remove_prefix(std::min(end + 1, rest.size()));
    }
    return false;
}

bool renders_in_software(GdkDisplay* display) {
    const EGLDisplay egl = egl_display_of(display);
    // Left initialised: WebKit goes on with the same display, and terminating it would end it
    // for WebKit too.
    if (egl == EGL_NO_DISPLAY || !eglInitialize(egl, nullptr, nullptr)) return false;
    const auto query_display =
        egl_function<PFNEGLQUERYDISPLAYATTRIBEXTPROC>("eglQueryDisplayAttribEXT");
    const auto query_device =
        egl_function<PFNEGLQUERYDEVICESTRINGEXTPROC>("eglQueryDeviceStringEXT");
    EGLAttrib device = 0;
    // The display's device is needed to ask for device extensions; if any step is missing,
    // hardware rendering is assumed.
    if (!query_display || !query_device || !query_display(egl, EGL_DEVICE_EXT, &device))
        return false;
    return has_egl_extension(query_device(reinterpret_cast<EGLDeviceEXT>(device), EGL_EXTENSIONS),
                             "EGL_MESA_device_software");
}

WebKitSettings* web_view_settings(GdkDisplay* display) {
    WebKitSettings* settings = webkit_settings_new();
    if (renders_in_software(display)) {
        webkit_settings_set_hardware_acceleration_policy(settings,
                                                         WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    }
    return settings;
}

}  // namespace caseloom::shell::gtk
