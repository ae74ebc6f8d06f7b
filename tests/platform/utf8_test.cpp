#include "platform/utf8.hpp"
#include "platform/paths.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>

namespace caseloom::platform {
namespace {

namespace fs = std::filesystem;

TEST(Text, InvalidUtf8BecomesReplacementCharacters) {
    EXPECT_TRUE(platform::is_valid_utf8("plain \xc3\xa9 \xf0\x9f\x98\x80"));
    EXPECT_FALSE(platform::is_valid_utf8("\xff"));
    EXPECT_FALSE(platform::is_valid_utf8("\xed\xa0\x80"));  // an encoded surrogate
    EXPECT_FALSE(platform::is_valid_utf8("\xc0\xaf"));      // overlong
    EXPECT_FALSE(platform::is_valid_utf8("\xe2\x82"));      // truncated
    EXPECT_EQ(platform::to_valid_utf8("a\xff"
                                      "b"),
              "a\xef\xbf\xbd"
              "b");
    EXPECT_EQ(platform::to_valid_utf8("\xe2\x82"
                                      "x"),
              "\xef\xbf\xbd"
              "x");  // one for the maximal subpart
    EXPECT_EQ(platform::to_valid_utf8("\xed\xa0\x80"), "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd");
    EXPECT_EQ(path_text(fs::path("/tmp/Velmora Zantrel \xfe")),
              "/tmp/Velmora Zantrel \xef\xbf\xbd");
}

TEST(ValidUtf8, ReplacesEachMaximalIllFormedSubpart) {
    const std::string r = "\xEF\xBF\xBD";
    const std::pair<std::string, std::string> cases[] = {
        {"plain", "plain"},
        {"caf\xc3\xa9", "caf\xc3\xa9"},
        {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
        {"a\xF0\x9F\x98", "a" + r},   // truncated four-byte sequence: one
        {"\xED\xA0\x80", r + r + r},  // a surrogate: each byte
        {"\xC0\xAF", r + r},          // overlong
        {"\xE2\x82x", r + "x"},
        {"\xFF", r},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(platform::to_valid_utf8(in), out);
}

}  // namespace
}  // namespace caseloom::platform
