#include "shell/core/base64.hpp"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace caseloom::shell {
namespace {

using Bytes = std::vector<std::uint8_t>;

// As btoa writes it, and the leniency of the reader the bridge had before: what is not of the
// alphabet is skipped, "=" leaves its byte out, an unfinished group and all after U+0000 are lost.
TEST(Base64, DecodesWhatBtoaWritesAndSkipsWhatIsNotBase64) {
    const struct {
        std::string_view text;
        Bytes bytes;
    } cases[] = {
        {"", {}},
        {"AP8B", {0x00, 0xFF, 0x01}},
        {"+/+/", {0xFB, 0xFF, 0xBF}},
        {"YQ==", {'a'}},
        {"YWI=", {'a', 'b'}},
        {"YWJj", {'a', 'b', 'c'}},
        {"YW Jj\n", {'a', 'b', 'c'}},
        {"Y*W-J.j", {'a', 'b', 'c'}},
        {"YWJjZA", {'a', 'b', 'c'}},
        {"YWJj=", {'a', 'b', 'c'}},
        {"=YQ=", {0x01, 0x84}},
        {std::string_view("YWJj\0ZGVm", 9), {'a', 'b', 'c'}},
    };
    for (const auto& [text, bytes] : cases) EXPECT_EQ(decode_base64(text), bytes) << text;
}

}  // namespace
}  // namespace caseloom::shell
