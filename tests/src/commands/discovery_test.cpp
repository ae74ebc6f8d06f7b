/*
 * Tests scan_ztl_installations and find_app_data. The scan walks the program-files folder for
 * installation folders named by a fixed prefix, takes each version from the folder name, and for
 * each known executable inside runs one preferences search under APPDATA with that executable's
 * suffix. Every search prints trace lines on stdout. The fixture captures them around a scan or a
 * single search and compares them whole or in part. The fixture's ScopedEnv members point
 * ProgramFiles and APPDATA into a TempTree for every test, and some tests repoint them for each
 * case.
 */
#include "src/commands/discovery.hpp"

#include "shell/core/runtime.hpp"
#include "tests/support/scoped_cwd.hpp"
#include "tests/support/scoped_env.hpp"
#include "tests/support/temp_tree.hpp"
#include "tests/support/test_calls.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace caseloom {
namespace {

namespace fs = std::filesystem;
using testing::ScopedEnv;
using testing::TempTree;

// Every trace line that the search prints starts with this prefix.
const std::string trace_prefix = "[Debug][find_app_data] ";
// The UTF-8 bytes that replace name bytes which are not valid text.
const std::string replacement = "\xEF\xBF\xBD";  // U+FFFD

// getline drops the empty piece after a final line feed, so a trailing newline adds no empty line.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The trace lines of one search that finds nothing: the preferences root is missing or unused.
std::vector<std::string> no_search_trace(const std::string& version, const std::string& suffix) {
    // Without a usable preferences root, a search prints neither "Using prefix base" nor any
    // "Considering" line.
    return {trace_prefix + "Searching for version: '" + version + "', suffix: '" + suffix + "'",
            trace_prefix + "Returning path: ''"};
}

// Relative names resolve against the working folder; some tests fill it to show that a name is
// (or is not) looked up there.
class Discovery : public ::testing::Test {
  protected:
    struct Outcome {
        caseloom::result<std::vector<ZtlInstallation>> result;
        std::vector<std::string> lines;

        std::string json() const { return result ? write_installations_json(*result) : ""; }
        // The error, or a note of what was answered instead, so that failures print readably.
        std::string error() const {
            // On success this prints the answer as JSON, so an assertion that expected an error
            // shows what came back instead.
            return result ? "answered " + write_installations_json(*result) : result.error();
        }
    };

    // A fresh single-thread runtime and sink are made for each scan. Stdout is captured around the
    // whole scan, so lines holds the traces of all its searches in the order they ran.
    Outcome scan() {
        shell::Runtime runtime(1);
        const shell::ShellHandle handle(std::make_shared<testing::RecordingSink>(), runtime);
        ::testing::internal::CaptureStdout();
        auto result = scan_ztl_installations(handle);
        return {std::move(result), lines_of(::testing::internal::GetCapturedStdout())};
    }

    struct Search {
        std::string path;
        std::vector<std::string> lines;
    };

    // Calls the search directly with an explicit preferences root, bypassing the scan and APPDATA.
    Search find(const std::string& version, const std::string& app_data,
                const std::string& suffix) {
        ::testing::internal::CaptureStdout();
        std::string path = find_app_data(version, app_data, suffix);
        return {std::move(path), lines_of(::testing::internal::GetCapturedStdout())};
    }

    // An installation folder under the program-files folder with the named executables in it.
    void install(const std::string& folder, std::initializer_list<const char*> executables) {
        tree.dir("pf/" + folder);
        // Only the names and the kinds of entry matter to the scan, not the files' content.
        for (const char* name : executables) tree.file("pf/" + folder + "/" + name, "binary");
    }

    TempTree tree;
    ScopedEnv program_files{"ProgramFiles", tree.dir("pf")};
    ScopedEnv app_data{"APPDATA", tree.dir("appdata")};
};

// The trace shows the walk: the root's "Velmora" folder is considered first, then its child. The
// remainder is what follows the prefix base in the child's name.
TEST_F(Discovery, FindsAnInstallationWithItsPreferencesFolder) {
    install("Velmora Zantrel 2024", {"Zantrel.exe"});
    const std::string prefs = tree.dir("appdata/Velmora/Velmora Zantrel 2024_abc");

    const Outcome outcome = scan();
    ASSERT_TRUE(outcome.result) << outcome.error();
    EXPECT_EQ(outcome.json(), R"([{"version":"2024","executable_path":")" + tree.at("pf") +
                                  R"(/Velmora Zantrel 2024/Zantrel.exe","app_data_path":")" +
                                  prefs + R"(","launch_type":"ZTL"}])");
    const std::vector<std::string> expected = {
        trace_prefix + "Searching for version: '2024', suffix: ''",
        trace_prefix + "Using prefix base: 'Velmora Zantrel 2024'",
        trace_prefix + "Considering dir: 'Velmora'",
        trace_prefix + "Considering dir: 'Velmora Zantrel 2024_abc'",
        trace_prefix + "Remainder: '_abc'",
        trace_prefix + "Remainder starts with '_': true",
        trace_prefix + "Is standard format (no extra suffix): true",
        trace_prefix + "Match found! Path: '" + prefs + "'",
        trace_prefix + "Returning path: '" + prefs + "'",
    };
    EXPECT_EQ(outcome.lines, expected);
}

// The three executables map to the suffixes '', '_s' and '_c' and to their launch types. The
// answer and the searches run in the order ZTL, server, client, whatever order the files were
// created in.
TEST_F(Discovery, SearchesAnewForEveryExecutable) {
    install("Velmora Zantrel 2024",
            {"Zantrel Crewfarm Client.exe", "Zantrel.exe", "Zantrel Crewfarm Server.exe"});
    const std::string ztl = tree.dir("appdata/Velmora/Velmora Zantrel 2024_id");
    const std::string server = tree.dir("appdata/Velmora/Velmora Zantrel 2024_id_s");
    const std::string client = tree.dir("appdata/Velmora/Velmora Zantrel 2024_id_c");

    const Outcome outcome = scan();
    ASSERT_TRUE(outcome.result) << outcome.error();
    const std::string folder = tree.at("pf/Velmora Zantrel 2024/");
    const std::vector<ZtlInstallation> expected = {
        {"2024", folder + "Zantrel.exe", ztl, LaunchType::ZTL},
        {"2024", folder + "Zantrel Crewfarm Server.exe", server, LaunchType::CFServer},
        {"2024", folder + "Zantrel Crewfarm Client.exe", client, LaunchType::CFClient},
    };
    EXPECT_EQ(*outcome.result, expected);

    std::vector<std::string> searches;
    for (const std::string& line : outcome.lines)
        if (line.starts_with(trace_prefix + "Searching")) searches.push_back(line);
    EXPECT_EQ(searches, (std::vector<std::string>{
                            trace_prefix + "Searching for version: '2024', suffix: ''",
                            trace_prefix + "Searching for version: '2024', suffix: '_s'",
                            trace_prefix + "Searching for version: '2024', suffix: '_c'",
                        }));
    // The last trace line belongs to the client's search, so that search runs last.
    EXPECT_EQ(outcome.lines.back(), trace_prefix + "Returning path: '" + client + "'");
}

// In the expected order, year versions come newest first, then R versions newest first, then the
// bare folder whose version is its whole name. Within 2025 the server comes before the client.
TEST_F(Discovery, AnswersNewestFirst) {
    for (const char* folder : {"Velmora Zantrel R25", "Velmora Zantrel 2023", "Velmora Zantrel",
                               "Velmora Zantrel 2024", "Velmora Zantrel R26"})
        install(folder, {"Zantrel.exe"});
    install("Velmora Zantrel 2025", {"Zantrel Crewfarm Server.exe", "Zantrel Crewfarm Client.exe"});

    const Outcome outcome = scan();
    ASSERT_TRUE(outcome.result) << outcome.error();
    std::vector<std::pair<std::string, LaunchType>> order;
    for (const auto& item : *outcome.result) order.emplace_back(item.version, item.launch_type);
    using enum LaunchType;
    EXPECT_EQ(order, (std::vector<std::pair<std::string, LaunchType>>{{"2025", CFServer},
                                                                      {"2025", CFClient},
                                                                      {"2024", ZTL},
                                                                      {"2023", ZTL},
                                                                      {"R26", ZTL},
                                                                      {"R25", ZTL},
                                                                      {"Velmora Zantrel", ZTL}}));
}

// Each case shows that the version is the folder name with every "prefix plus space" removed, and
// the whole name when there is none. For "Velmora Zantrel 2024 Velmora Zantrel 2", removing both
// leaves "2024" and "2", giving "2024 2". The prefix must start the name and match its case
// exactly.
TEST_F(Discovery, TakesTheVersionFromTheFolderName) {
    const struct {
        const char* folder;
        const char* version;  // nullptr: not an installation folder
    } cases[] = {
        {"Velmora Zantrel 2024", "2024"},
        {"Velmora Zantrel", "Velmora Zantrel"},
        {"Velmora Zantrel2024", "Velmora Zantrel2024"},
        {"Velmora Zantrel 2024 Velmora Zantrel 2", "2024 2"},
        {"Velmora Zantrel Velmora Zantrel 2024", "2024"},
        {"Velmora Zantrel 2024.1 beta", "2024.1 beta"},
        {"velmora zantrel 2024", nullptr},
        {"VELMORA ZANTREL 2024", nullptr},
        {" Velmora Zantrel 2024", nullptr},
        {"Zantrel 2024", nullptr},
    };
    for (const auto& c : cases) {
        // Each case gets its own tree, so ProgramFiles names a folder that holds just this one
        // candidate.
        const TempTree one;
        one.file(std::string("pf/") + c.folder + "/Zantrel.exe");
        program_files.set(one.at("pf"));
        const Outcome outcome = scan();
        if (c.version == nullptr) {
            EXPECT_EQ(outcome.error(), "No Zantrel installations found.") << c.folder;
            // With no installation, no search runs, so no trace line is printed.
            EXPECT_TRUE(outcome.lines.empty()) << c.folder;
        } else {
            ASSERT_TRUE(outcome.result) << c.folder;
            ASSERT_EQ(outcome.result->size(), 1u) << c.folder;
            EXPECT_EQ(outcome.result->front().version, c.version) << c.folder;
        }
    }
}

// Entries in the program-files root count by their own type: links and files named like
// installations are skipped. Executables inside count by what they point at: a folder counts, a
// link to a file counts, and a broken link does not.
TEST_F(Discovery, CountsFoldersByTheirOwnTypeAndExecutablesByWhatTheyPointAt) {
    // Links and files named like installation folders are none.
    tree.file("elsewhere/Velmora Zantrel 2030/Zantrel.exe");
    tree.link(tree.at("elsewhere/Velmora Zantrel 2030"), "pf/Velmora Zantrel 2030");
    tree.link(tree.at("nowhere"), "pf/Velmora Zantrel 2031");
    tree.file("pf/Velmora Zantrel 2032", "a file");
    // Inside a real one: a folder counts, a broken link does not, a link to a file does.
    tree.dir("pf/Velmora Zantrel 2024/Zantrel.exe");
    tree.link(tree.at("pf/Velmora Zantrel 2024/gone"),
              "pf/Velmora Zantrel 2024/Zantrel Crewfarm Server.exe");
    tree.file("elsewhere/client");
    tree.link(tree.at("elsewhere/client"), "pf/Velmora Zantrel 2024/Zantrel Crewfarm Client.exe");

    const Outcome outcome = scan();
    ASSERT_TRUE(outcome.result) << outcome.error();
    const std::string folder = tree.at("pf/Velmora Zantrel 2024/");
    const std::vector<ZtlInstallation> expected = {
        {"2024", folder + "Zantrel.exe", "", LaunchType::ZTL},
        {"2024", folder + "Zantrel Crewfarm Client.exe", "", LaunchType::CFClient},
    };
    // The paths are empty because APPDATA holds no preferences folders here.
    EXPECT_EQ(*outcome.result, expected);
}

// Executable names must match exactly: a lower-case name, an upper-case extension and a name
// without the extension all miss. A folder with no executables and a missing root both give the
// error.
TEST_F(Discovery, FailsWhenNoFolderHoldsAnExecutable) {
    install("Velmora Zantrel 2024", {"zantrel.exe", "Zantrel.EXE", "Zantrel"});
    install("Velmora Zantrel 2025", {});
    EXPECT_EQ(scan().error(), "No Zantrel installations found.");

    program_files.set(tree.at("no such folder"));
    EXPECT_EQ(scan().error(), "No Zantrel installations found.");

    // The empty text names no folder, not the working folder.
    tree.file("cwd/Velmora Zantrel 2026/Zantrel.exe");
    const testing::ScopedCwd working_folder(tree.at("cwd"));
    program_files.set("");
    const Outcome empty = scan();
    EXPECT_EQ(empty.error(), "No Zantrel installations found.");
    // The empty value names no folder, so the installation placed in the working folder is not
    // found and no search runs.
    EXPECT_TRUE(empty.lines.empty());
}

// The root itself is named like an installation and holds an executable, so it is listed before
// the one nested in it. A trailing slash in the root gives the same paths, with no doubled
// separator.
TEST_F(Discovery, TestsTheRootLikeItsEntries) {
    install("Velmora Zantrel 2024/Velmora Zantrel 2023", {"Zantrel.exe"});
    tree.file("pf/Velmora Zantrel 2024/Zantrel.exe");
    const std::string root = tree.at("pf/Velmora Zantrel 2024");

    for (const std::string& given : {root, root + "/"}) {
        program_files.set(given);
        const Outcome outcome = scan();
        ASSERT_TRUE(outcome.result) << outcome.error();
        const std::vector<ZtlInstallation> expected = {
            {"2024", root + "/Zantrel.exe", "", LaunchType::ZTL},
            {"2023", root + "/Velmora Zantrel 2023/Zantrel.exe", "", LaunchType::ZTL},
        };
        EXPECT_EQ(*outcome.result, expected) << given;
    }
}

// The walk goes through a root that is a link, and the paths keep the link's name. The link's own
// name is not treated as an installation, so only the nested one is listed.
TEST_F(Discovery, WalksARootThatIsALink) {
    install("Velmora Zantrel 2024", {"Zantrel.exe"});
    // The link's own name would make it an installation folder, were it a folder.
    tree.file("pf/Zantrel.exe");
    const std::string link = tree.link(tree.at("pf"), "Velmora Zantrel 2099");
    program_files.set(link);

    const Outcome outcome = scan();
    ASSERT_TRUE(outcome.result) << outcome.error();
    EXPECT_EQ(*outcome.result,
              (std::vector<ZtlInstallation>{
                  {"2024", link + "/Velmora Zantrel 2024/Zantrel.exe", "", LaunchType::ZTL}}));
}

// With ProgramFiles unset, or set to bytes that are not valid text, the fixed folder is walked. On
// this system that fixed folder resolves inside the working folder, which is the tree root.
// Entries are joined to it with '/'.
TEST_F(Discovery, FallsBackToTheFixedProgramFilesFolder) {
    // On this system the fixed Windows text is a relative name: make it exist in the working
    // folder to see that it is the folder walked.
    const std::string fixed = "C:\\Program Files";
    tree.file(fixed + "/Velmora Zantrel 2024/Zantrel.exe");
    // Not valid text counts as unset, even where the raw value names an installation.
    tree.file("pf\xff/Velmora Zantrel 2025/Zantrel.exe");
    const testing::ScopedCwd working_folder(tree.root());

    for (const bool invalid : {false, true}) {
        if (invalid)
            program_files.set(tree.at("pf\xff"));
        else
            program_files.unset();
        const Outcome outcome = scan();
        ASSERT_TRUE(outcome.result) << outcome.error();
        EXPECT_EQ(outcome.json(), R"([{"version":"2024","executable_path":"C:\\Program Files/)"
                                  R"(Velmora Zantrel 2024/Zantrel.exe","app_data_path":"",)"
                                  R"("launch_type":"ZTL"}])");
    }
}

// Each unusable APPDATA value leaves both paths empty and shortens both searches. A root that is a
// file still prints the prefix-base line, because it is present.
TEST_F(Discovery, WithoutUsablePreferencesEverySearchIsShort) {
    install("Velmora Zantrel 2024", {"Zantrel.exe", "Zantrel Crewfarm Server.exe"});
    tree.dir("appdata/Velmora/Velmora Zantrel 2024_abc");
    tree.file("appdata-file", "not a folder");
    tree.dir("appdata\xff/Velmora/Velmora Zantrel 2024_abc");
    tree.file("appdata-root-file/Velmora", "not a folder");

    std::vector<std::string> short_trace = no_search_trace("2024", "");
    for (const auto& line : no_search_trace("2024", "_s")) short_trace.push_back(line);

    const std::string file_root = tree.at("appdata-root-file");
    const struct {
        const char* label;
        std::optional<std::string> value;
        std::vector<std::string> lines;
    } cases[] = {
        {"unset", std::nullopt, short_trace},
        {"empty", "", short_trace},
        {"not text", tree.at("appdata") + "\xff", short_trace},
        {"a file", tree.at("appdata-file"), short_trace},
        {"missing", tree.at("no appdata"), short_trace},
        // A preferences root that is a file is present, but the walk finds no folder.
        {"root is a file",
         file_root,
         {no_search_trace("2024", "")[0],
          trace_prefix + "Using prefix base: 'Velmora Zantrel 2024'",
          no_search_trace("2024", "")[1], no_search_trace("2024", "_s")[0],
          trace_prefix + "Using prefix base: 'Velmora Zantrel 2024'",
          no_search_trace("2024", "_s")[1]}},
    };
    // An empty APPDATA must not turn into a relative "Velmora" in the working folder.
    const testing::ScopedCwd working_folder(tree.at("appdata"));
    for (const auto& c : cases) {
        if (c.value)
            app_data.set(*c.value);
        else
            app_data.unset();
        const Outcome outcome = scan();
        ASSERT_TRUE(outcome.result) << c.label;
        ASSERT_EQ(outcome.result->size(), 2u) << c.label;
        EXPECT_EQ(outcome.result->at(0).app_data_path, "") << c.label;
        EXPECT_EQ(outcome.result->at(1).app_data_path, "") << c.label;
        EXPECT_EQ(outcome.lines, c.lines) << c.label;
    }
}

// One search against a preferences root that holds a single folder, trace lines and answer
// checked whole.
TEST_F(Discovery, MatchesPreferencesFoldersBySuffix) {
    // Without a suffix, a remainder that starts with '_' and holds no second '_' matches: "_" and
    // "_abc" do, while "__" and "_abc_s" do not. With a suffix, the name must end in it, the
    // remainder keeps the suffix and must start with '_', and it must be longer than the suffix:
    // "_s" fails but "__s" matches. Names outside the prefix base, or without the suffix, print no
    // remainder lines.
    const struct {
        const char* suffix;
        const char* folder;
        std::vector<std::string> test_lines;  // the lines after "Considering dir" for the folder
        bool matches;
    } cases[] = {
        {"",
         "Velmora Zantrel 2024_abc",
         {"Remainder: '_abc'", "Remainder starts with '_': true",
          "Is standard format (no extra suffix): true"},
         true},
        {"",
         "Velmora Zantrel 2024_",
         {"Remainder: '_'", "Remainder starts with '_': true",
          "Is standard format (no extra suffix): true"},
         true},
        {"",
         "Velmora Zantrel 2024.1_abc",
         {"Remainder: '.1_abc'", "Remainder starts with '_': false",
          "Is standard format (no extra suffix): false"},
         false},
        {"",
         "Velmora Zantrel 2024_abc_s",
         {"Remainder: '_abc_s'", "Remainder starts with '_': true",
          "Is standard format (no extra suffix): false"},
         false},
        {"",
         "Velmora Zantrel 2024__",
         {"Remainder: '__'", "Remainder starts with '_': true",
          "Is standard format (no extra suffix): false"},
         false},
        {"",
         "Velmora Zantrel 2024",
         {"Remainder: ''", "Remainder starts with '_': false",
          "Is standard format (no extra suffix): false"},
         false},
        {"", "Velmora Zantrel 2023_abc", {}, false},
        {"", "velmora zantrel 2024_abc", {}, false},
        {"_s",
         "Velmora Zantrel 2024_abc_s",
         {"Remainder (suffixed): '_abc_s'", "Suffixed remainder starts with '_': true"},
         true},
        {"_s",
         "Velmora Zantrel 2024_a_b_s",
         {"Remainder (suffixed): '_a_b_s'", "Suffixed remainder starts with '_': true"},
         true},
        {"_s",
         "Velmora Zantrel 2024__s",
         {"Remainder (suffixed): '__s'", "Suffixed remainder starts with '_': true"},
         true},
        {"_s",
         "Velmora Zantrel 2024_s",
         {"Remainder (suffixed): '_s'", "Suffixed remainder starts with '_': true"},
         false},
        {"_s",
         "Velmora Zantrel 2024x_s",
         {"Remainder (suffixed): 'x_s'", "Suffixed remainder starts with '_': false"},
         false},
        {"_s", "Velmora Zantrel 2024_abc", {}, false},
        {"_s", "Velmora Zantrel 2024_abc_c", {}, false},
        {"_c",
         "Velmora Zantrel 2024_abc_c",
         {"Remainder (suffixed): '_abc_c'", "Suffixed remainder starts with '_': true"},
         true},
        {"_c", "Velmora Zantrel 2024_abc_s", {}, false},
    };
    for (const auto& c : cases) {
        const TempTree one;
        // This creates the single folder under the Velmora folder, and the tree's root is passed
        // as the preferences root.
        const std::string path = one.dir(std::string("Velmora/") + c.folder);
        const Search search = find("2024", one.root().string(), c.suffix);
        const std::string result = c.matches ? path : "";

        std::vector<std::string> expected = {
            "Searching for version: '2024', suffix: '" + std::string(c.suffix) + "'",
            "Using prefix base: 'Velmora Zantrel 2024'",
            "Considering dir: 'Velmora'",
            "Considering dir: '" + std::string(c.folder) + "'",
        };
        expected.insert(expected.end(), c.test_lines.begin(), c.test_lines.end());
        // Suffixed searches use their own wording for the match line.
        if (c.matches)
            expected.push_back(
                (*c.suffix ? "Suffixed match found! Path: '" : "Match found! Path: '") + path +
                "'");
        expected.push_back("Returning path: '" + result + "'");
        // The prefix is added once, after the case's lines are assembled.
        for (std::string& line : expected) line = trace_prefix + line;

        EXPECT_EQ(search.path, result) << c.suffix << " " << c.folder;
        EXPECT_EQ(search.lines, expected) << c.suffix << " " << c.folder;
    }
}

// The first matching folder, in the file system's own iteration order, is the answer.
TEST_F(Discovery, TheFirstMatchInWalkOrderWins) {
    for (const char* name : {"Velmora Zantrel 2024_b", "Velmora Zantrel 2024_a",
                             "Velmora Zantrel 2024_c", "Velmora Zantrel 2024_d"})
        tree.dir(std::string("appdata/Velmora/") + name);
    tree.file("appdata/Velmora/Velmora Zantrel 2024_file");
    tree.link(tree.at("appdata/Velmora/Velmora Zantrel 2024_a"),
              "appdata/Velmora/Velmora Zantrel 2024_link");

    // The file system's own order, which the search must follow; files and links are skipped.
    std::vector<std::string> folders;
    // The folder order is read the same way the search walks, skipping files and links, so the
    // expected first folder matches whatever order this file system uses.
    for (const auto& entry : fs::directory_iterator(tree.at("appdata/Velmora")))
        if (entry.is_directory() && !entry.is_symlink()) folders.push_back(entry.path().filename());
    ASSERT_EQ(folders.size(), 4u);

    const Search search = find("2024", tree.at("appdata"), "");
    const std::string first = tree.at("appdata/Velmora/" + folders.front());
    EXPECT_EQ(search.path, first);
    const std::vector<std::string> expected = {
        trace_prefix + "Searching for version: '2024', suffix: ''",
        trace_prefix + "Using prefix base: 'Velmora Zantrel 2024'",
        trace_prefix + "Considering dir: 'Velmora'",
        trace_prefix + "Considering dir: '" + folders.front() + "'",
        trace_prefix + "Remainder: '" + folders.front().substr(20) + "'",
        trace_prefix + "Remainder starts with '_': true",
        trace_prefix + "Is standard format (no extra suffix): true",
        trace_prefix + "Match found! Path: '" + first + "'",
        trace_prefix + "Returning path: '" + first + "'",
    };
    EXPECT_EQ(search.lines, expected);
}

// A Velmora root that is a link is followed but gets no "Considering" line. Its child's line
// therefore comes right after the two opening lines, at index 2.
TEST_F(Discovery, APreferencesRootThatIsALinkIsSearchedWithoutItsOwnLine) {
    const std::string real = tree.dir("real-prefs/Velmora Zantrel 2024_x");
    tree.link(tree.at("real-prefs"), "appdata/Velmora");

    const Search search = find("2024", tree.at("appdata"), "");
    const std::string found = tree.at("appdata/Velmora/Velmora Zantrel 2024_x");
    EXPECT_EQ(search.path, found);
    ASSERT_GE(search.lines.size(), 3u);
    EXPECT_EQ(search.lines[2], trace_prefix + "Considering dir: 'Velmora Zantrel 2024_x'");
}

// A link to a matching folder and a file with a matching name are each passed over without a
// "Considering" line, so nothing is found.
TEST_F(Discovery, SkipsFilesAndLinksInThePreferencesRoot) {
    tree.dir("elsewhere/Velmora Zantrel 2024_x");
    tree.link(tree.at("elsewhere/Velmora Zantrel 2024_x"),
              "appdata/Velmora/Velmora Zantrel 2024_y");
    tree.file("appdata/Velmora/Velmora Zantrel 2024_z");

    const Search search = find("2024", tree.at("appdata"), "");
    EXPECT_EQ(search.path, "");
    EXPECT_EQ(search.lines, (std::vector<std::string>{
                                trace_prefix + "Searching for version: '2024', suffix: ''",
                                trace_prefix + "Using prefix base: 'Velmora Zantrel 2024'",
                                trace_prefix + "Considering dir: 'Velmora'",
                                trace_prefix + "Returning path: ''",
                            }));
}

// The 0xFF byte appears as U+FFFD in the version, both paths and the trace. The preferences folder
// with the same raw byte still matches, with the replaced text used in its path.
TEST_F(Discovery, NamesThatAreNotValidTextBecomeReplacementCharacters) {
    install("Velmora Zantrel 2024\xff", {"Zantrel.exe"});
    tree.dir("appdata/Velmora/Velmora Zantrel 2024\xff_id");

    const Outcome outcome = scan();
    ASSERT_TRUE(outcome.result) << outcome.error();
    const std::string version = "2024" + replacement;
    const std::string prefs = tree.at("appdata/Velmora/Velmora Zantrel ") + version + "_id";
    EXPECT_EQ(outcome.json(), R"([{"version":")" + version + R"(","executable_path":")" +
                                  tree.at("pf/Velmora Zantrel ") + version +
                                  R"(/Zantrel.exe","app_data_path":")" + prefs +
                                  R"(","launch_type":"ZTL"}])");
    // Index 1 is the prefix-base line and index 3 is the considered child, after the "Searching"
    // line at 0 and the root line at 2.
    EXPECT_EQ(outcome.lines.at(1),
              trace_prefix + "Using prefix base: 'Velmora Zantrel " + version + "'");
    EXPECT_EQ(outcome.lines.at(3),
              trace_prefix + "Considering dir: 'Velmora Zantrel " + version + "_id'");
}

}  // namespace
}  // namespace caseloom
