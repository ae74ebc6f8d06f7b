#pragma once
// The core event service: "plugin:event|listen", "unlisten", "emit" and "emit_to".
#include "shell/services/service_host.hpp"

namespace caseloom::shell::services {

CommandServer event_service(ServiceHost& host);

}  // namespace caseloom::shell::services
