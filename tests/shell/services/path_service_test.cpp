#include "sandbox.hpp"
#include "services_fixture.hpp"

#include <gtest/gtest.h>

namespace caseloom::shell::services {
namespace {

using testing::sandbox;

TEST_F(ShellServicesTest, DesktopFolderFromUserDirs) {
    EXPECT_EQ(call("plugin:path|resolve_directory", {{"directory", 18}}),
              "resolve " + nlohmann::json(sandbox().desktop().string()).dump());
    EXPECT_EQ(call("plugin:path|resolve_directory", {{"directory", 18}, {"path", "x"}}),
              "resolve " + nlohmann::json((sandbox().desktop() / "x").string()).dump());
    EXPECT_EQ(call("plugin:path|resolve_directory", {{"directory", 99}}),
              R"(reject "unknown folder code 99")");
}

// A code is read by its JSON kind: a number beyond the signed 64-bit range is named as given,
// not as the negative number it would wrap to.
TEST_F(ShellServicesTest, FolderCodesAreNeverWrapped) {
    for (const char* code :
         {"18446744073709551615", "9223372036854775808", "-1", "-9223372036854775808"}) {
        EXPECT_EQ(call("plugin:path|resolve_directory",
                       nlohmann::json::parse(std::string(R"({"directory":)") + code + "}")),
                  std::string(R"(reject "unknown folder code )") + code + "\"");
    }
}

TEST_F(ShellServicesTest, PathTexts) {
    EXPECT_EQ(call("plugin:path|join", {{"paths", {"/a/b", "../c", "d/"}}}), R"(resolve "/a/c/d")");
    EXPECT_EQ(call("plugin:path|basename", {{"path", "/a/report.txt"}, {"ext", ".txt"}}),
              R"(resolve "report")");
    EXPECT_EQ(call("plugin:path|join", {{"paths", 5}}),
              R"(reject "invalid args `paths` for command `join`: expected a list of strings")");
}

}  // namespace
}  // namespace caseloom::shell::services
