#pragma once
// Why WebKit says the web process behind a page ended, as the window core reports it.
#include <webkit2/webkit2.h>

#include <string_view>

namespace caseloom::shell::gtk {

// "crashed", "ran out of memory", "was ended by the program".
std::string_view termination_text(WebKitWebProcessTerminationReason reason);

}  // namespace caseloom::shell::gtk
