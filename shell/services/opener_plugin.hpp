#pragma once
// The opener plug-in: opening an address with the default application ("open_url", within the
// opener's URL scope) and showing an item in the file manager ("reveal_item_in_dir").
#include "platform/result.hpp"
#include "shell/services/service_host.hpp"

namespace caseloom::shell::services {

// Whether the opener's URL scope lets the call open `url`: nothing, or the refusal text.
using UrlRule = std::function<result<void>(const Call& call, std::string_view url)>;

CommandServer opener_server(UrlRule url_allowed);

}  // namespace caseloom::shell::services
