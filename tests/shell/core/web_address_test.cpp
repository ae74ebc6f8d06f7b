#include "shell/core/web_address.hpp"

#include <gtest/gtest.h>

namespace caseloom {
namespace {

TEST(WebAddress, ParsesAbsoluteAddressesOnly) {
    const auto address = shell::parse_web_address("HTTP://LocalHost:1420");
    ASSERT_TRUE(address.has_value());
    EXPECT_EQ(address->text(), "http://localhost:1420/");
    for (const char* text : {"localhost:1420", "/index.html", "http://", "http://:1420/",
                             "http://localhost:99999/", "http://local host/", "1http://x/"}) {
        EXPECT_FALSE(shell::parse_web_address(text).has_value()) << text;
    }
}

}  // namespace
}  // namespace caseloom
