// Preloaded by bench/list_shown_bench.py into one of its kinds only: the window's setting of
// WebKit's hardware-acceleration policy does nothing, so that kind shows the page the way WebKit
// chooses by itself (composited through the software GL), next to the program as it ships.
#include <webkit2/webkit2.h>

extern "C" void webkit_settings_set_hardware_acceleration_policy(WebKitSettings*,
                                                                 WebKitHardwareAccelerationPolicy) {
}
