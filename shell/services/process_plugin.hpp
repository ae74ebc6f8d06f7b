#pragma once
// The process plug-in: "exit" with a code and "restart". Neither answers: the process ends.
#include "shell/services/service_host.hpp"

namespace caseloom::shell::services {

CommandServer process_server(const ServiceHost& host);

}  // namespace caseloom::shell::services
