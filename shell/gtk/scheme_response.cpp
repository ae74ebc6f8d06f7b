/*
 * Turns an AssetResponse into WebKit's scheme response: the body vector moves into a GBytes that
 * is read through a memory stream, and the status, content type and extra headers are set on the
 * reply.
 */
#include "shell/gtk/scheme_response.hpp"

namespace caseloom::shell::gtk {

using services::GBytesPtr;
using services::GObjectPtr;

GBytesPtr body_bytes(std::vector<std::uint8_t> body) {
    // Held on the heap so the GBytes can point at its data; the free function deletes the vector
    // when the last GBytes reference goes.
    auto* owned = new std::vector<std::uint8_t>(std::move(body));
    return GBytesPtr(g_bytes_new_with_free_func(
        owned->data(), owned->size(),
        [](gpointer buffer) { delete static_cast<std::vector<std::uint8_t>*>(buffer); }, owned));
}

SoupHeadersPtr response_headers(const AssetResponse& response) {
    SoupHeadersPtr headers(soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE));
    // No parameters are attached to the content type.
    soup_message_headers_set_content_type(headers.get(), response.content_type.c_str(), nullptr);
    for (const auto& [name, value] : response.headers)
        soup_message_headers_append(headers.get(), name.c_str(), value.c_str());
    return headers;
}

GObjectPtr<WebKitURISchemeResponse> scheme_response(AssetResponse response) {
    // Taken before the body moves out below, because after that response.body no longer holds it.
    const auto length = static_cast<gint64>(response.body.size());
    const GBytesPtr body = body_bytes(std::move(response.body));
    const GObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(body.get()));
    GObjectPtr<WebKitURISchemeResponse> reply(webkit_uri_scheme_response_new(stream.get(), length));
    webkit_uri_scheme_response_set_status(reply.get(), response.status, nullptr);
    webkit_uri_scheme_response_set_content_type(reply.get(), response.content_type.c_str());
    // WebKit takes the headers over.
    webkit_uri_scheme_response_set_http_headers(reply.get(), response_headers(response).release());
    return reply;
}

}  // namespace caseloom::shell::gtk
