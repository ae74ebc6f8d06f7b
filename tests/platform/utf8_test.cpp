/*
 * Checks UTF-8 validation, repair and single code point decoding, where each ill-formed part
 * becomes one replacement character.
 */
#include "platform/utf8.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace caseloom::platform {
namespace {

// is_valid_utf8 rejects bad bytes, encoded surrogates, overlong forms and truncation.
// to_valid_utf8 repairs the same kinds of input.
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
    // Only the truncated prefix is replaced, once, and the byte that follows is kept.
    EXPECT_EQ(platform::to_valid_utf8("\xe2\x82"
                                      "x"),
              "\xef\xbf\xbd"
              "x");  // one for the maximal subpart
    EXPECT_EQ(platform::to_valid_utf8("\xed\xa0\x80"), "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd");
}

// Each case decodes at an offset and checks the value, the bytes consumed and the well-formed
// flag. An ill-formed start yields U+FFFD and consumes only its bad prefix: one byte for a bad
// lead or second byte, more for a valid start that is cut short.
TEST(Text, DecodesOneCodePointAtAnOffset) {
    const struct {
        std::string_view bytes;
        std::size_t at;
        DecodedCodePoint expected;
    } cases[] = {
        {"a", 0, {U'a', 1, true}},
        {"x\xc3\xa9y", 1, {U'\u00e9', 2, true}},
        {"\xe2\x80\xa8", 0, {U'\u2028', 3, true}},
        {"\xf0\x9f\x98\x80", 0, {U'\U0001F600', 4, true}},
        {"\xf4\x8f\xbf\xbf", 0, {U'\U0010FFFF', 4, true}},
        {"\xef\xbf\xbd", 0, {U'\uFFFD', 3, true}},       // a real U+FFFD is well formed
        {"\x80", 0, {U'\uFFFD', 1, false}},              // a lone continuation byte
        {"\xc0\xaf", 0, {U'\uFFFD', 1, false}},          // overlong lead
        {"\xe0\x80\x80", 0, {U'\uFFFD', 1, false}},      // overlong second byte
        {"\xed\xa0\x80", 0, {U'\uFFFD', 1, false}},      // surrogate
        {"\xf4\x90\x80\x80", 0, {U'\uFFFD', 1, false}},  // above U+10FFFF
        {"\xe2\x82x", 0, {U'\uFFFD', 2, false}},         // cut short by another character
        {"a\xf0\x9f\x98", 1, {U'\uFFFD', 3, false}},     // cut short by the end
    };
    for (const auto& c : cases) {
        const DecodedCodePoint decoded = decode_code_point(c.bytes, c.at);
        EXPECT_EQ(decoded.code_point, c.expected.code_point) << ::testing::PrintToString(c.bytes);
        EXPECT_EQ(decoded.length, c.expected.length) << ::testing::PrintToString(c.bytes);
        EXPECT_EQ(decoded.well_formed, c.expected.well_formed) << ::testing::PrintToString(c.bytes);
    }
}

// Each maximal ill-formed subpart gets one replacement. A truncated four-byte sequence is one
// part. A surrogate or overlong form is invalid from its first byte on, so every byte is its own
// part.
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
    // Valid input, including multibyte text, must come back unchanged.
    for (const auto& [in, out] : cases) EXPECT_EQ(platform::to_valid_utf8(in), out);
}

}  // namespace
}  // namespace caseloom::platform
