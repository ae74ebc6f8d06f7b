// The distribution's version from the text of /etc/os-release.
#include "shell/services/os_release.hpp"

#include <gtest/gtest.h>

namespace caseloom::shell::services {
namespace {

TEST(OsRelease, VersionIdUnquotedAsTheFileHoldsIt) {
    const struct {
        std::string_view text;
        std::optional<std::string> version;
    } cases[] = {
        {"NAME=\"Debian GNU/Linux\"\nVERSION_ID=\"12\"\nID=debian\n", "12"},
        {"VERSION_ID=12", "12"},
        {"VERSION_ID='22.04'\n", "22.04"},
        {"ID=x\n VERSION_ID=1\nversion_id=2\n", std::nullopt},
        // An empty value is no version; a later line may still give one.
        {"VERSION_ID=\nVERSION_ID=\"\"\nVERSION_ID=3\n", "3"},
        {"VERSION_ID=\"12\xff\"\n", "12\xff"},
        {"", std::nullopt},
        {std::string_view("VERSION_ID=1\0x\n", 15), std::string("1\0x", 3)},
    };
    for (const auto& c : cases) EXPECT_EQ(os_release_version(c.text), c.version) << c.text;
}

}  // namespace
}  // namespace caseloom::shell::services
