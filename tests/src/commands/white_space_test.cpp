#include "src/commands/white_space.hpp"

#include <gtest/gtest.h>

#include <string>

namespace caseloom {
namespace {

TEST(WhiteSpace, TrimsTheWholeUnicodeSetAndNothingElse) {
    // Every White_Space character, in UTF-8.
    const std::string all =
        "\t\n\v\f\r \u0085\u00A0\u1680\u2000\u2001\u2002\u2003\u2004\u2005\u2006\u2007\u2008"
        "\u2009\u200A\u2028\u2029\u202F\u205F\u3000";
    EXPECT_EQ(trim_white_space(all + "C:/a b" + all), "C:/a b");
    EXPECT_EQ(trim_start_white_space(all + "x" + all), "x" + all);
    EXPECT_EQ(trim_white_space(all), "");
    // Look-alikes that are not White_Space stay: zero-width space, byte-order mark, and the
    // letters whose UTF-8 bytes resemble spaces (U+0120, U+2020).
    for (const std::string kept : {"\u200B", "\uFEFF", "\u0120", "\u2020", "\u00C0"}) {
        EXPECT_EQ(trim_white_space(kept + " x " + kept), kept + " x " + kept);
    }
}

}  // namespace
}  // namespace caseloom
