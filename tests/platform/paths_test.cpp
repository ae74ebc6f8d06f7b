/*
 * Checks the Windows join, last-name and equality helpers against tables of inputs and expected
 * results, printing the input on a mismatch.
 */
#include "platform/paths.hpp"

#include <gtest/gtest.h>

namespace caseloom::platform {
namespace {

// A backslash goes between base and name unless the base is empty, already ends in either
// separator, or is exactly a drive letter with a colon. "CC:" is no drive, so it gets one.
TEST(WindowsPathRules, JoinPutsABackslashOnlyWhereNeeded) {
    const struct {
        const char* base;
        const char* name;
        const char* joined;
    } cases[] = {
        {"C:\\Program Files", "Velmora", "C:\\Program Files\\Velmora"},
        {"C:\\Program Files\\", "x", "C:\\Program Files\\x"},
        {"C:/Users/a/", "x", "C:/Users/a/x"},
        {"C:", "x", "C:x"},
        {"", "x", "x"},
        {"D:\\a", "lumatrace/log", "D:\\a\\lumatrace/log"},  // nothing is normalised
        {"CC:", "x", "CC:\\x"},
    };
    for (const auto& c : cases) EXPECT_EQ(windows::join_path(c.base, c.name), c.joined) << c.base;
}

// Trailing separators are skipped. A drive, a drive root, a bare server share and a trailing ".."
// give an empty name, while a trailing "." gives the name before it.
TEST(WindowsPathRules, LastComponent) {
    const struct {
        const char* path;
        const char* last;
    } cases[] = {
        {"C:\\Users\\a\\Desktop\\Velmora Support Log Files (a)", "Velmora Support Log Files (a)"},
        {"C:/Users/a/Desktop/Support/", "Support"},
        {"C:\\Users\\a\\Desktop\\Support\\\\", "Support"},
        {"C:\\", ""},
        {"C:", ""},
        {"\\\\server\\share", ""},
        {"\\\\server\\share\\logs", "logs"},
        {"", ""},
        {"a\\..", ""},
        {"a\\.", "a"},
    };
    for (const auto& c : cases) EXPECT_EQ(windows::last_component(c.path), c.last) << c.path;
}

// Paths are compared component by component: both separators and repeated ones count alike, and
// the drive letter ignores case. Folder and server names, a missing root after the drive, a
// leading ".", ".." and escapes all keep paths apart.
TEST(WindowsPathRules, EqualityByComponents) {
    const struct {
        const char* a;
        const char* b;
        bool equal;
    } cases[] = {
        {"C:\\Users\\a\\AppData", "C:/Users/a/AppData", true},
        {"C:\\Users\\a\\AppData", "C:\\Users\\\\a\\AppData\\", true},
        {"C:\\Users\\a", "c:\\Users\\a", true},   // drive letter case
        {"C:\\Users\\a", "C:\\users\\a", false},  // folder case counts
        {"C:\\Users\\a", "C:Users\\a", false},    // root after the prefix counts
        {"C:\\Users\\a", "\\Users\\a", false},    // prefix against none
        {"C:\\a\\.\\b", "C:\\a\\b", true},        // "." dropped inside
        {".\\a", "a", false},                     // but kept at the start
        {"C:\\a\\..\\b", "C:\\b", false},         // ".." not resolved
        {"\\\\srv\\share\\x", "//srv/share/x", true},
        {"\\\\srv\\share\\x", "\\\\SRV\\share\\x", false},
        {"C:\\a%20b", "C:\\a b", false},
        {"", "", true},
        {"", "C:\\", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(windows::paths_equal(c.a, c.b), c.equal) << c.a << " vs " << c.b;
}

}  // namespace
}  // namespace caseloom::platform
