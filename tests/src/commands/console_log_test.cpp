#include "src/commands/console_log.hpp"
#include "tests/support/temp_tree.hpp"

#include <gtest/gtest.h>

namespace caseloom {
namespace {

using testing::TempTree;

TEST(PrefsLine, TheFirstQualifyingLineNamesTheFolder) {
    const std::string prefix = "Prefs path             : file:///";
    ASSERT_EQ(prefix, prefs_line_prefix);
    ASSERT_EQ(prefix.size(), 33u);
    const struct {
        std::string log;
        std::optional<std::string> folder;
    } cases[] = {
        {prefix + "C:/Users/a/AppData/Roaming/Velmora/Velmora Zantrel 2025_x\n",
         "C:/Users/a/AppData/Roaming/Velmora/Velmora Zantrel 2025_x"},
        // Leading blanks and tabs, CRLF endings, white space around the folder.
        {"start\r\n \t  " + prefix + "  /home/a/prefs \t\r\nend\r\n", "/home/a/prefs"},
        // Non-ASCII white space before the line counts too.
        {"\u3000\u00A0" + prefix + "/p\n", "/p"},
        // The first of two qualifying lines counts.
        {prefix + "/first\n" + prefix + "/second\n", "/first"},
        // A last line without a line feed counts like any other.
        {"x\n" + prefix + "/last", "/last"},
        // Nothing after the prefix but white space: an empty folder.
        {prefix + " \t\n", ""},
        {prefix, ""},
        // Taken unchanged: no percent-decoding, no change of separators.
        {prefix + "C:\\Users/a%20b//x\\\n", "C:\\Users/a%20b//x\\"},
        // A line that does not qualify is passed over, then a later one counts.
        {"[info] " + prefix + "/no\n" + prefix + "/yes\n", "/yes"},
        // Nothing qualifies.
        {"", std::nullopt},
        {"\n\n", std::nullopt},
        {"[info] " + prefix + "/after-other-text\n", std::nullopt},
        {"Prefs path            : file:///twelve-blanks\n", std::nullopt},
        {"Prefs path              : file:///fourteen-blanks\n", std::nullopt},
        {"prefs path             : file:///lower-case\n", std::nullopt},
        {"Prefs path             : file://two-slashes\n", std::nullopt},
        {"\uFEFF" + prefix + "/after-a-byte-order-mark\n", std::nullopt},
        // A line feed inside the prefix breaks it.
        {"Prefs path             :\n file:///split\n", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto folder = find_reported_prefs_folder(c.log);
        EXPECT_EQ(folder ? std::optional<std::string>(*folder) : std::nullopt, c.folder) << c.log;
    }
}

TEST(ConsoleLog, IsReadWholeAsUtf8) {
    TempTree tree;
    const std::string text = "Zantrel\n  Prefs path             : file:///C:/Users/\u00E9\n";
    const auto read = read_console_log(tree.file("log.txt", text));
    ASSERT_TRUE(read) << read.error();
    EXPECT_EQ(*read, text);

    const struct {
        std::string path;
        const char* error;
    } failures[] = {
        // One bad byte anywhere fails the whole log, the intact preferences line included.
        {tree.file("bad.txt", "Prefs path             : file:///C:/ok\n\xff\n"),
         "stream did not contain valid UTF-8"},
        {tree.file("surrogate.txt", "\xED\xA0\x80"), "stream did not contain valid UTF-8"},
        {tree.at("missing.txt"), "No such file or directory (os error 2)"},
        {tree.dir("a-folder"), "Is a directory (os error 21)"},
    };
    for (const auto& f : failures) {
        const auto failed = read_console_log(f.path);
        ASSERT_FALSE(failed) << f.path;
        EXPECT_EQ(failed.error(), f.error);
    }
}

}  // namespace
}  // namespace caseloom
