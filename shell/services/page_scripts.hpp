#pragma once
// The plug-ins' page scripts, embedded when the services are built.
#include <string_view>

namespace caseloom::shell::services::scripts {

extern const std::string_view opener_js;
extern const std::string_view shell_js;
extern const std::string_view dialog_js;
extern const std::string_view os_js;

}  // namespace caseloom::shell::services::scripts
