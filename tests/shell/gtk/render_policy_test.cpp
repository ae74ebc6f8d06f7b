// The software-renderer check reads EGL's extension lists by whole names.
#include "shell/gtk/render_policy.hpp"

#include <gtest/gtest.h>

namespace caseloom::shell::gtk {
namespace {

TEST(RenderPolicy, FindsAnExtensionOnlyByItsWholeName) {
    const std::pair<const char*, bool> cases[] = {
        {"EGL_MESA_device_software EGL_EXT_device_drm_render_node", true},
        {"EGL_EXT_device_drm EGL_MESA_device_software", true},
        {"EGL_EXT_device_drm EGL_EXT_device_drm_render_node", false},
        {"EGL_MESA_device_software_x", false},
        {"XEGL_MESA_device_software", false},
        {"", false},
        {nullptr, false},
    };
    for (const auto& [list, found] : cases)
        EXPECT_EQ(has_egl_extension(list, "EGL_MESA_device_software"), found)
            << (list ? list : "(null)");
}

}  // namespace
}  // namespace caseloom::shell::gtk
