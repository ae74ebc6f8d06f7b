/*
 * Checks that os_error_text appends "(os error N)" to the system message, whether it is given a
 * bare number or a std::error_code.
 */
#include "platform/error_text.hpp"

#include <gtest/gtest.h>

#include <system_error>

namespace caseloom::platform {
namespace {

TEST(ErrorText, IsTheSystemMessageWithTheCode) {
    EXPECT_EQ(os_error_text(2), "No such file or directory (os error 2)");
    EXPECT_EQ(os_error_text(std::make_error_code(std::errc::permission_denied)),
              "Permission denied (os error 13)");
}

}  // namespace
}  // namespace caseloom::platform
