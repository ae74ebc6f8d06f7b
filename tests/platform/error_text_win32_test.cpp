/*
 * Checks that on Windows os_error_text gives the system message with trailing line breaks and
 * spaces trimmed, followed by the code, and that last_os_error_text reads the thread's last error.
 */
#include "platform/error_text.hpp"
#include "win32_test_support.hpp"

#include <gtest/gtest.h>

#include <windows.h>

namespace caseloom::platform {
namespace {

TEST(WindowsErrorText, IsTheSystemMessageTrimmedWithTheCode) {
    for (const DWORD code : {ERROR_FILE_NOT_FOUND, ERROR_ACCESS_DENIED, ERROR_ALREADY_EXISTS}) {
        std::string message = testing::system_message(code);
        // The line feed is asserted first, so the trim below is shown to remove something.
        ASSERT_TRUE(message.ends_with("\n")) << message;
        while (message.ends_with("\n") || message.ends_with("\r") || message.ends_with(" "))
            message.pop_back();
        EXPECT_EQ(os_error_text(static_cast<int>(code)),
                  message + " (os error " + std::to_string(code) + ")");
    }
    ::SetLastError(ERROR_PATH_NOT_FOUND);
    EXPECT_EQ(last_os_error_text(), os_error_text(ERROR_PATH_NOT_FOUND));
}

}  // namespace
}  // namespace caseloom::platform
