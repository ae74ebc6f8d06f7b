// The asset response as it goes to WebKit: the page can read its content type among the
// headers, and the body reaches WebKit as the very buffer serve_asset filled.
#include "shell/gtk/scheme_response.hpp"

#include <gtest/gtest.h>

#include <string>

namespace caseloom::shell::gtk {
namespace {

// Gives "(absent)" for a missing header, so the comparison fails with a readable value instead of
// building a string from a null pointer.
std::string header(SoupMessageHeaders* headers, const char* name) {
    const char* value = soup_message_headers_get_one(headers, name);
    return value ? value : "(absent)";
}

TEST(SchemeResponse, HeadersCarryTheContentTypeBesideTheOthers) {
    // Two responses carry one extra header, with a success status and an error status, and one
    // carries none, so the header count is checked both with and without extra headers.
    const AssetResponse cases[] = {
        {200, "image/png", {{"Access-Control-Allow-Origin", "caseloom://localhost"}}, {}},
        {500, "text/plain", {{"Access-Control-Allow-Origin", "caseloom://localhost"}}, {}},
        {200, "text/javascript", {}, {}},
    };
    for (const auto& response : cases) {
        const auto headers = response_headers(response);
        EXPECT_EQ(header(headers.get(), "Content-Type"), response.content_type);
        int count = 0;
        soup_message_headers_foreach(
            headers.get(), [](const char*, const char*, gpointer n) { ++*static_cast<int*>(n); },
            &count);
        // The callback counts every header present, and the expected total is the extra headers
        // plus one for Content-Type, so a dropped or duplicated header changes the count.
        EXPECT_EQ(count, static_cast<int>(response.headers.size()) + 1);
        for (const auto& [name, value] : response.headers)
            EXPECT_EQ(header(headers.get(), name.c_str()), value) << name;
    }
}

TEST(SchemeResponse, BodyIsHandedOverWithoutACopy) {
    std::vector<std::uint8_t> body(100'000, 7);
    // The address is taken before the move, and the GBytes data pointer must equal it, which is
    // only possible if body_bytes kept the vector's own storage.
    const std::uint8_t* const buffer = body.data();
    const auto bytes = body_bytes(std::move(body));
    gsize size = 0;
    EXPECT_EQ(g_bytes_get_data(bytes.get(), &size), buffer);
    EXPECT_EQ(size, 100'000u);
    // Reading the last byte checks that the whole buffer stays reachable through the GBytes after
    // the vector was moved.
    EXPECT_EQ(static_cast<const std::uint8_t*>(g_bytes_get_data(bytes.get(), nullptr))[99'999], 7);
}

}  // namespace
}  // namespace caseloom::shell::gtk
