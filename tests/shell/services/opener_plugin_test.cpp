/*
 * Checks the opener plug-in in the sandbox: URLs reach the recording application only when the
 * opener scope allows them, and reveal_item_in_dir uses a FileManager1 service when one runs, else
 * opens the parent folder.
 */
#include "fake_file_manager.hpp"
#include "sandbox.hpp"
#include "services_fixture.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace caseloom::shell::services {
namespace {

using testing::sandbox;

TEST_F(ShellServicesTest, OpenerOpensOnlyScopedUrls) {
    // Removing the log first means each test sees only its own openings, and opened(1) waits for
    // exactly one line.
    std::filesystem::remove(sandbox().opened_log());
    EXPECT_EQ(call("plugin:opener|open_url", {{"url", "file:///etc/passwd"}}),
              R"(reject "Not allowed to open url file:///etc/passwd")");
    EXPECT_EQ(call("plugin:opener|open_url", {{"url", "https://example.org/help"}}),
              "resolve null");
    EXPECT_EQ(sandbox().opened(1), "https://example.org/help\n");
}

TEST_F(ShellServicesTest, RevealWithoutAFileManagerOpensTheFolderThatHoldsIt) {
    std::filesystem::remove(sandbox().opened_log());
    const auto folder = sandbox().desktop() / "Support Files";
    std::filesystem::create_directories(folder);
    // The trailing slash does not make the folder's own contents the target: the folder is the
    // item, and its parent, the desktop, is opened.
    EXPECT_EQ(call("plugin:opener|reveal_item_in_dir", {{"path", folder.string() + "/"}}),
              "resolve null");
    EXPECT_EQ(sandbox().opened(1), sandbox().desktop().string() + "\n");
    EXPECT_TRUE(call("plugin:opener|reveal_item_in_dir", {{"path", (folder / "missing").string()}})
                    .starts_with("reject \"Failed to reveal "));
}

TEST_F(ShellServicesTest, RevealAsksTheFileManagerToShowTheItem) {
    std::filesystem::remove(sandbox().opened_log());
    const auto folder = sandbox().desktop() / "Velmora Support Log Files (me)";
    std::filesystem::create_directories(folder);
    testing::FakeFileManager file_manager;
    EXPECT_EQ(call("plugin:opener|reveal_item_in_dir", {{"path", folder.string()}}),
              "resolve null");
    // Both spaces in the desktop name "My Desk" and the folder name become %20 in the URI, while
    // the parentheses stay as they are.
    EXPECT_EQ(file_manager.shown(),
              std::vector<std::string>{"file://" +
                                       sandbox().desktop().string().replace(
                                           sandbox().desktop().string().find(' '), 1, "%20") +
                                       "/Velmora%20Support%20Log%20Files%20(me)"});
    // The log never appearing shows the folder-opening path was not used when a file manager
    // answered.
    EXPECT_FALSE(std::filesystem::exists(sandbox().opened_log()));
}

}  // namespace
}  // namespace caseloom::shell::services
