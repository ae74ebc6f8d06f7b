// The opener and shell plug-ins on Windows: their page scripts are added, their commands are not
// served here (their Linux servers go through GIO; the Windows build has no desktop services).
#include "shell/services/plugin.hpp"

#include "shell/services/page_scripts.hpp"

namespace caseloom::shell::services {

Plugin opener_plugin() {
    return {"opener", std::string(scripts::opener_js), nullptr};
}

Plugin shell_plugin() {
    return {"shell", std::string(scripts::shell_js), nullptr};
}

}  // namespace caseloom::shell::services
