#pragma once
// The os plug-in's commands: the facts read when the plug-in was built, plus the current locale
// and host name.
#include "shell/services/os_facts.hpp"
#include "shell/services/service_host.hpp"

namespace caseloom::shell::services {

CommandServer os_server(OsFacts facts);

}  // namespace caseloom::shell::services
