// The collection's copy steps, up to a launch that fails: the launch and the delayed check are
// covered end to end through the harness (tests/harness/collection_test.py).
#include "src/commands/collection.hpp"
#include "shell/core/runtime.hpp"
#include "tests/support/scoped_cwd.hpp"
#include "tests/support/scoped_env.hpp"
#include "tests/support/temp_tree.hpp"
#include "tests/support/test_calls.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace caseloom {
namespace {

namespace fs = std::filesystem;
using testing::RecordingSink;
using testing::ScopedEnv;
using testing::TempTree;

// A Windows path is a plain relative name on this system. The fixture creates it under the working
// folder so that the collection finds it there.
const std::string machine_log = "C:\\ProgramData\\Lumatrace\\Log";

// Maps every entry under root, by its path relative to root, to the file's bytes or to "<dir>" for
// a folder. Whole trees can then be compared with one EXPECT_EQ. Files are read in binary so their
// bytes are kept unchanged.
std::map<std::string, std::string> tree_of(const fs::path& root) {
    std::map<std::string, std::string> entries;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        std::ostringstream content;
        if (!entry.is_directory()) content << std::ifstream(entry.path(), std::ios::binary).rdbuf();
        entries[fs::relative(entry.path(), root).string()] =
            entry.is_directory() ? "<dir>" : content.str();
    }
    return entries;
}

// Builds the preferences tree (a built-in log folder with a nested old log, and a bug report with
// a fixed modification time) and the machine-wide log folder under the working folder. The
// constructor body runs after every member is initialised, so tree and cwd are ready here.
class Collection : public ::testing::Test {
  protected:
    Collection() {
        tree.file("prefs/lumatrace/log/render.log", "render");
        tree.file("prefs/lumatrace/log/old/2024.log", "old");
        const std::string report = tree.file("prefs/_bugreports/_BugReport.txt", "report");
        const timespec times[2] = {{1729607400, 0}, {1729607400, 0}};  // 22 Oct 2024 14:30 UTC
        ::utimensat(AT_FDCWD, report.c_str(), times, 0);
        // The machine-wide folder's fixed name is a relative name here: the working folder holds
        // it.
        tree.file("cwd/" + machine_log + "/global.log", "global");
        tree.file("cwd/" + machine_log + "/2025/more.log", "more");
    }

    // The executable path never exists, so the launch step always fails with os error 2, which is
    // the text in launch_error.
    ZtlInstallation installation(std::string app_data_path,
                                 LaunchType type = LaunchType::CFClient) const {
        return {"2025", tree.at("no such install/Zantrel Crewfarm Client.exe"),
                std::move(app_data_path), type};
    }

    // Runs the collection; the launch fails, so nothing is left running afterwards.
    std::vector<std::string> collect(ZtlInstallation chosen, const std::string& target) {
        // The handle sends every message text as an event to sink. The result must be an error
        // because the launch fails.
        const auto result = collect_data_and_launch_app(shell::ShellHandle(sink, runtime),
                                                        std::move(chosen), target);
        EXPECT_FALSE(result);
        if (!result) error = result.error();
        // Waiting for the runtime's tasks means any late event is recorded before the texts are
        // read.
        runtime.join();  // a check started by mistake would add its texts here
        std::vector<std::string> texts;
        // Each event payload is a JSON string, decoded to the bare text.
        for (const auto& [event, payload] : sink->events())
            texts.push_back(nlohmann::json::parse(payload).get<std::string>());
        return texts;
    }

    // Gives the messages in the order the collection sends them: target, attempt, the per-source
    // copy texts, the global copy, an optional not-found note, system info and launch. With one
    // copy text, "Copying global Lumatrace logs" is at index 3.
    std::vector<std::string> expected_texts(const std::vector<std::string>& copy_texts,
                                            const std::string& target,
                                            bool machine_found = true) const {
        std::vector<std::string> texts{"Using target directory: " + target,
                                       "Attempting initial log copy for Crewfarm Client 2025"};
        texts.insert(texts.end(), copy_texts.begin(), copy_texts.end());
        texts.push_back("Copying global Lumatrace logs");
        if (!machine_found) texts.push_back("Global Lumatrace log path not found: " + machine_log);
        texts.push_back("Generating system info...");
        texts.push_back("Launching Crewfarm Client 2025...");
        return texts;
    }

    const std::string launch_error =
        "Failed to launch Crewfarm Client: No such file or directory (os error 2)";
    // This is the report's name with its modification time in TZ=UTC, formatted as month, ordinal
    // day, year and HHMM.
    const std::string stamp = "_BugReport (October 22nd 2024 - 1430).txt";
    ScopedEnv tz{"TZ", "UTC"};
    ScopedEnv path{"PATH", CASELOOM_STANDINS_DIR};
    ScopedEnv quiet_msinfo{"MSINFO32_NO_REPORT", "1"};
    TempTree tree;
    // Declared after tree because it needs tree.dir, and members are initialised in declaration
    // order.
    const testing::ScopedCwd cwd{tree.dir("cwd")};
    std::shared_ptr<RecordingSink> sink = std::make_shared<RecordingSink>();
    shell::Runtime runtime;
    std::string error;
};

// The target does not exist yet and is created. The built-in logs go in whole under a folder named
// by version, the report goes in twice (plain and stamped), and the machine-wide logs go under
// their own folder.
TEST_F(Collection, CopiesTheLogsAndTheReportTwiceIntoANewFolder) {
    const std::string target = tree.at("Desktop/Velmora Support Log Files (a)");
    const auto texts = collect(installation(tree.at("prefs")), target);
    EXPECT_EQ(texts, expected_texts({"Initial built-in Lumatrace logs copied.",
                                     "Initial _BugReport.txt copied.",
                                     "Initial timestamped bug report copied."},
                                    target));
    EXPECT_EQ(error, launch_error);

    std::map<std::string, std::string> expected{
        {"CF Client 2025 Built In Lumatrace Log", "<dir>"},
        {"_BugReport.txt", "report"},
        {stamp, "report"},
        {"Lumatrace Log", "<dir>"},
    };
    for (const auto& [name, content] : tree_of(tree.at("prefs/lumatrace/log")))
        expected["CF Client 2025 Built In Lumatrace Log/" + name] = content;
    for (const auto& [name, content] : tree_of(tree.at("cwd/" + machine_log)))
        expected["Lumatrace Log/" + name] = content;
    EXPECT_EQ(tree_of(target), expected);
}

TEST_F(Collection, AnExistingFolderIsMergedInto) {
    // The trailing separator must not make a nested folder: the results are looked for directly in
    // support.
    const std::string target = tree.dir("support") + "/";  // a trailing separator adds none
    tree.file("support/_BugReport.txt", "older report");
    tree.file("support/CF Client 2025 Built In Lumatrace Log/render.log", "older render");
    tree.file("support/CF Client 2025 Built In Lumatrace Log/earlier.log", "earlier");
    // Files whose names the sources also have are replaced, and files that the sources lack stay
    // as they were.
    tree.file("support/SystemInfo.nfo", "earlier system report");

    collect(installation(tree.at("prefs")), target);

    const auto after = tree_of(tree.at("support"));
    EXPECT_EQ(after.at("_BugReport.txt"), "report");
    EXPECT_EQ(after.at("CF Client 2025 Built In Lumatrace Log/render.log"), "render");
    EXPECT_EQ(after.at("CF Client 2025 Built In Lumatrace Log/earlier.log"), "earlier");
    EXPECT_EQ(after.at("SystemInfo.nfo"), "earlier system report");
    EXPECT_EQ(after.at(stamp), "report");
}

// Each case gets its own runtime and sink, so its texts are not mixed with another case's. An
// empty preferences path skips both initial copies. A missing one reports each absent source by
// its full path.
TEST_F(Collection, MissingSourcesAreReportedAndTheCollectionGoesOn) {
    const std::string target = tree.at("support");
    const std::string missing = tree.at("no prefs");
    const struct {
        std::string app_data_path;
        std::vector<std::string> copy_texts;
    } cases[] = {
        {"", {"App data path invalid, skipping initial log copy."}},
        {missing,
         {"Initial built-in Lumatrace log path not found: " + missing + "/lumatrace/log",
          "Initial bug report not found: " + missing + "/_bugreports/_BugReport.txt"}},
    };
    for (const auto& c : cases) {
        shell::Runtime own_runtime;
        auto own_sink = std::make_shared<RecordingSink>();
        const auto result = collect_data_and_launch_app(shell::ShellHandle(own_sink, own_runtime),
                                                        installation(c.app_data_path), target);
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error(), launch_error);
        own_runtime.join();
        std::vector<std::string> texts;
        for (const auto& [event, payload] : own_sink->events())
            texts.push_back(nlohmann::json::parse(payload).get<std::string>());
        EXPECT_EQ(texts, expected_texts(c.copy_texts, target)) << c.app_data_path;
        // Neither case puts a report into the target.
        EXPECT_FALSE(fs::exists(tree.at("support/_BugReport.txt")));
    }
}

// A folder with the report's name blocks that copy. A log "folder" that is a file fails with os
// error 20. The machine-wide folder is removed, so it is reported as not found.
TEST_F(Collection, FailedCopiesAreReportedAndTheOthersStillHappen) {
    const std::string target = tree.at("support");
    // A folder where "_BugReport.txt" goes; the built-in log "folder" is a file.
    tree.dir("support/_BugReport.txt");
    fs::remove_all(tree.at("prefs/lumatrace/log"));
    tree.file("prefs/lumatrace/log", "not a folder");
    fs::remove_all(tree.at("cwd/" + machine_log));

    const auto texts = collect(installation(tree.at("prefs")), target);
    EXPECT_EQ(texts,
              expected_texts({"Initial Lumatrace log copy failed: Not a directory (os error 20)",
                              "Failed to copy initial _BugReport.txt.",
                              "Initial timestamped bug report copied."},
                             target, false));
    // The built-in log folder is still created in the target before its copy fails, so it is left
    // empty.
    EXPECT_TRUE(fs::is_empty(tree.at("support/CF Client 2025 Built In Lumatrace Log")));
    EXPECT_TRUE(fs::is_directory(tree.at("support/_BugReport.txt")));
    // The stamped copy has its own name, so it still succeeds although the plain one failed.
    EXPECT_TRUE(fs::is_regular_file(tree.at("support/" + stamp)));
}

TEST_F(Collection, AFailedMachineWideCopyIsReportedWithTheSystemText) {
    const std::string target = tree.at("support");
    tree.file("support/Lumatrace Log", "a file in the way");
    const auto texts = collect(installation(""), target);
    auto expected = expected_texts({"App data path invalid, skipping initial log copy."}, target);
    // Index 4 is just after "Copying global Lumatrace logs". A file at the destination folder's
    // name makes the copy fail with os error 17.
    expected.insert(expected.begin() + 4,
                    "Failed to copy global Lumatrace logs: File exists (os error 17)");
    EXPECT_EQ(texts, expected);
}

}  // namespace
}  // namespace caseloom
