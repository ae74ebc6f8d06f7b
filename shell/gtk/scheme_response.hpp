#pragma once
// An asset response as WebKit takes it on the shell's scheme: the body handed over without a
// copy, and the content type among the headers the page can read (WebKit's header list replaces
// the response's own content type).
#include "platform/handle.hpp"
#include "shell/core/asset_serving.hpp"
#include "shell/services/glib_handle.hpp"

#include <webkit2/webkit2.h>

#include <cstdint>
#include <vector>

namespace caseloom::shell::gtk {

using SoupHeadersPtr = platform::Handle<SoupMessageHeaders*, soup_message_headers_unref>;

// The body's bytes in place: the buffer moves into the GBytes and is freed with it.
services::GBytesPtr body_bytes(std::vector<std::uint8_t> body);

// The response's headers with its content type as "Content-Type".
SoupHeadersPtr response_headers(const AssetResponse& response);

services::GObjectPtr<WebKitURISchemeResponse> scheme_response(AssetResponse response);

}  // namespace caseloom::shell::gtk
