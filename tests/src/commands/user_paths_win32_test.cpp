// The user's name on Windows, where a value that is no text is UTF-16 with unpaired surrogates:
// its display form names each surrogate by its code.
#include "src/commands/user_paths.hpp"
#include "tests/support/scoped_env.hpp"

#include <gtest/gtest.h>

#include <string>

namespace caseloom {
namespace {

TEST(WindowsUserName, ShowsAnUnpairedSurrogateByItsCode) {
    const testing::ScopedEnv user("USERNAME");
    const std::string failed =
        "Failed to get USERNAME: environment variable was not valid unicode: ";
    const struct {
        const char* label;
        std::wstring value;
        std::string shown;
    } cases[] = {
        {"high", std::wstring(L"a") + wchar_t(0xD800) + L"b", "\"a\\u{d800}b\""},
        {"low, last", std::wstring(L"ä") + wchar_t(0xDFFF), "\"ä\\u{dfff}\""},
        {"two lone ones and a pair between, with escapes",
         std::wstring(1, wchar_t(0xDC00)) + L"\"\\" + wchar_t(0xD83D) + wchar_t(0xDE00) + L"\t" +
             wchar_t(0xDBFF),
         "\"\\u{dc00}\\\"\\\\\xF0\x9F\x98\x80\\t\\u{dbff}\""},
    };
    for (const auto& c : cases) {
        user.set_wide(c.value);
        const auto name = get_os_username();
        ASSERT_FALSE(name.has_value()) << c.label;
        EXPECT_EQ(name.error(), failed + c.shown) << c.label;
    }
}

}  // namespace
}  // namespace caseloom
