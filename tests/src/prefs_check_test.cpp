/*
 * Runs `verify_prefs_path` against a temporary support folder that a collection from the
 * preferences folder "initial" seems to have filled, plus a console log naming the preferences
 * folder actually used. Each test builds a `PrefsCheckInput` with `input` and runs it with `run`
 * on a fresh runtime, with `short_delay` as the wait. It then compares the status texts in
 * emission order and the support folder's contents afterwards. The cases cover a confirmed path, a
 * mismatch that removes the initial copies and copies again from the reported folder, and support
 * folders that moved or became links. They also cover missing or blocking items, unusable console
 * logs, and a wait that holds no worker thread.
 */
#include "src/prefs_check.hpp"
#include "shell/runtime.hpp"
#include "src/report_name.hpp"
#include "tests/support/scoped_cwd.hpp"
#include "tests/support/scoped_env.hpp"
#include "tests/support/temp_tree.hpp"
#include "tests/support/test_calls.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace caseloom {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::RecordingSink;
using testing::TempTree;

// The wait passed to the check, kept short so the suite runs fast. The texts still say "5s"
// whatever delay is passed.
constexpr auto short_delay = 20ms;
const std::string prefix = "Prefs path             : file:///";

// Every event must be a "status_update" whose payload is a JSON string, which is unwrapped here.
std::vector<std::string> texts_of(const RecordingSink& sink) {
    std::vector<std::string> texts;
    for (const auto& [event, payload] : sink.events()) {
        EXPECT_EQ(event, "status_update");
        texts.push_back(nlohmann::json::parse(payload).get<std::string>());
    }
    return texts;
}

std::string content_of(const fs::path& file) {
    std::ostringstream content;
    content << std::ifstream(file, std::ios::binary).rdbuf();
    return content.str();
}

// Relative path -> content ("<dir>" for folders) of everything under `root`.
std::map<std::string, std::string> tree_of(const fs::path& root) {
    std::map<std::string, std::string> entries;
    // A missing folder counts as empty, so a tree that was never created compares equal to an
    // empty map.
    if (!fs::exists(root)) return entries;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        entries[fs::relative(entry.path(), root).string()] =
            entry.is_directory() ? "<dir>" : content_of(entry.path());
    return entries;
}

void set_mtime(const std::string& path, std::time_t utc) {
    // Sets both the access and the modification time. ASSERT inside a void helper returns only
    // from the helper.
    const timespec times[2] = {{utc, 0}, {utc, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// A support folder as a collection from the preferences folder "initial" left it, and a second
// preferences folder "reported" with other logs and another bug report.
class PrefsCheck : public ::testing::Test {
  protected:
    // "shared.log" exists in both folders with different content, so a re-copy shows up as a
    // changed file. "initial-only.log" and "reported-only.log" show removals and additions. The
    // two reports get different modification times, so their stamped copies get different names.
    // "earlier collection.txt" is never among the check's items and must survive every case.
    PrefsCheck() {
        tree.file("initial/lumatrace/log/initial-only.log", "from initial");
        tree.file("initial/lumatrace/log/shared.log", "initial version");
        set_mtime(tree.file("initial/_bugreports/_BugReport.txt", "initial report"), 1740992879);
        tree.file("reported/lumatrace/log/shared.log", "reported version");
        tree.file("reported/lumatrace/log/sub/reported-only.log", "from reported");
        // The support folder holds what the collection copied from "initial". Its log folder and
        // report names are built from the short label "ZTL" and the version "2025".
        set_mtime(tree.file("reported/_bugreports/_BugReport.txt", "reported report"), 1729607400);

        tree.file("support/ZTL 2025 Built In Lumatrace Log/initial-only.log", "from initial");
        tree.file("support/ZTL 2025 Built In Lumatrace Log/shared.log", "initial version");
        tree.file("support/_BugReport.txt", "initial report");
        tree.file("support/" + initial_stamp, "initial report");
        tree.file("support/earlier collection.txt", "stays");
    }

    // Writes a fresh console log into the support folder on each call and uses the path
    // `tree.file` returns. The `copied_*` fields are the paths the check tries to remove, and
    // `target_dir_was_link` false means the support folder was a real folder when it was accepted.
    PrefsCheckInput input(std::string initial, std::string console_log) {
        return {
            .shell_handle = shell::ShellHandle(sink, runtime),
            .console_log_path = tree.file("support/ZTL 2025 Console Log.txt", console_log),
            .initial_prefs_path = std::move(initial),
            .target_dir = tree.at("support"),
            .target_dir_was_link = false,
            .short_label = "ZTL",
            .version = "2025",
            .copied_log_folder = tree.at("support/ZTL 2025 Built In Lumatrace Log"),
            .copied_report = tree.at("support/_BugReport.txt"),
            .copied_stamped_report = tree.at("support/" + initial_stamp),
        };
    }

    // Starts the check as the collection does, on a runtime of its own, and waits until it has
    // ended: its texts.
    static std::vector<std::string> run(PrefsCheckInput check) {
        // A runtime and sink of their own replace the ones from `input`, so one run's texts never
        // mix with another's.
        shell::Runtime runtime;
        const auto sink = std::make_shared<RecordingSink>();
        check.shell_handle = shell::ShellHandle(sink, runtime);
        runtime.spawn("verify_prefs_path", [check = std::move(check)]() mutable {
            verify_prefs_path(std::move(check), short_delay);
        });
        // `join` returns only after the task has finished, its wait included.
        runtime.join();
        return texts_of(*sink);
    }

    // The texts up to the reported folder, then `parts` one after the other.
    static std::vector<std::string> found_then(const std::string& folder,
                                               const std::vector<std::vector<std::string>>& parts) {
        // Every run that finds a path starts with these three texts.
        std::vector<std::string> texts{"Starting preference path check (5s delay)...",
                                       "Checking console log for actual preferences path...",
                                       "Found actual prefs path: " + folder};
        for (const auto& part : parts) texts.insert(texts.end(), part.begin(), part.end());
        return texts;
    }

    inline static const std::vector<std::string> mismatch{
        "Preference path mismatch detected! Correcting copied logs..."};
    inline static const std::vector<std::string> removed_all{
        "Removed initially copied Lumatrace logs.",
        "Removed initially copied _BugReport.txt.",
        "Removed initially copied timestamped bug report.",
    };
    inline static const std::vector<std::string> recopied_all{
        "Re-copied Lumatrace logs from correct path.",
        "Re-copied _BugReport.txt from correct path.",
        "Re-copied timestamped bug report from correct path.",
    };

    // The name of the stamped copy in the support folder. `reported_stamp` exists only after a
    // re-copy.
    const std::string initial_stamp = "_BugReport (March 3rd 2025 - 0907).txt";
    const std::string reported_stamp = "_BugReport (October 22nd 2024 - 1430).txt";
    // The zone is fixed for each test, so stamped names that depend on local time come out the
    // same on any machine.
    testing::ScopedEnv tz{"TZ", "UTC"};
    TempTree tree;
    // Only to build inputs: `run` gives every check a runtime and a recording of its own.
    std::shared_ptr<RecordingSink> sink = std::make_shared<RecordingSink>();
    shell::Runtime runtime{1};
};

TEST_F(PrefsCheck, AFolderThatDiffersOnlyInSeparatorsIsConfirmed) {
    // Each pair differs only in trailing, doubled or leading slashes, and the empty pair is equal
    // too. The "Found" text repeats the reported path as written, trailing "/" included.
    const std::string initial = tree.at("initial");
    const struct {
        std::string initial;
        std::string reported;
    } cases[] = {
        {initial, initial},
        {initial, initial + "/"},
        {initial, initial + "//"},
        {initial, "/" + initial},
        {initial, tree.at("") + "//initial"},
        {initial + "/", initial},
        {"", ""},
    };
    for (const auto& c : cases) {
        // A line before the prefix line, leading blanks and a CR-LF ending still let the line be
        // found.
        auto check = input(c.initial, "Zantrel\n  " + prefix + c.reported + "\r\nmore\n");
        const auto before = tree_of(tree.at("support"));
        EXPECT_EQ(run(std::move(check)),
                  found_then(c.reported, {{"Initial preferences path confirmed as correct."}}))
            << c.reported;
        // A confirmed path leaves the support folder exactly as it was.
        EXPECT_EQ(tree_of(tree.at("support")), before);
    }
}

TEST_F(PrefsCheck, AnotherFolderReplacesTheCopies) {
    const std::string reported = tree.at("reported");
    auto check = input(tree.at("initial"), prefix + reported + "\n");
    const auto before = tree_of(tree.at("support"));
    const auto texts = run(std::move(check));
    EXPECT_EQ(texts, found_then(reported, {mismatch, removed_all, recopied_all}));
    // Expected result: the initial log tree and stamped report are gone, and the reported log tree
    // is added ("shared.log" now "reported version"). "_BugReport.txt" now holds the reported
    // text, and the reported stamp appears. The console log and "earlier collection.txt" stay.
    auto expected = before;
    std::erase_if(expected, [](const auto& e) { return e.first.starts_with("ZTL 2025 Built"); });
    expected.erase(initial_stamp);
    for (const auto& [name, content] : tree_of(tree.at("reported/lumatrace/log")))
        expected["ZTL 2025 Built In Lumatrace Log/" + name] = content;
    expected["ZTL 2025 Built In Lumatrace Log"] = "<dir>";
    expected["_BugReport.txt"] = "reported report";
    expected[reported_stamp] = "reported report";
    EXPECT_EQ(tree_of(tree.at("support")), expected);
}

// The check works at the support folder's path: a folder made again there during the wait is
// the one corrected, and the one that moved away is left as it was.
TEST_F(PrefsCheck, ASupportFolderMadeAgainDuringTheWaitIsTheOneCorrected) {
    const std::string reported = tree.at("reported");
    auto check = input(tree.at("initial"), prefix + reported + "\n");
    // The folder moves before the check runs, and a new one is made at the same path with only a
    // console log.
    fs::rename(tree.at("support"), tree.at("moved"));
    const auto moved_before = tree_of(tree.at("moved"));
    tree.file("support/ZTL 2025 Console Log.txt", prefix + reported + "\n");

    // The remembered copies are not in the new folder, so all three removals fail. The re-copies
    // still succeed into the new folder at the original path.
    EXPECT_EQ(run(std::move(check)),
              found_then(reported, {mismatch,
                                    {"Error removing initial Lumatrace logs at " +
                                         tree.at("support/ZTL 2025 Built In Lumatrace Log"),
                                     "Error removing initial _BugReport.txt at " +
                                         tree.at("support/_BugReport.txt"),
                                     "Error removing initial timestamped bug report at " +
                                         tree.at("support/" + initial_stamp)},
                                    recopied_all}));
    EXPECT_EQ(tree_of(tree.at("moved")), moved_before);
    const auto support = tree_of(tree.at("support"));
    EXPECT_EQ(support.at("_BugReport.txt"), "reported report");
    EXPECT_EQ(support.at(reported_stamp), "reported report");
    EXPECT_EQ(support.at("ZTL 2025 Built In Lumatrace Log/sub/reported-only.log"), "from reported");
}

// A support folder that has become a link since the collection is not written through: every
// removal and copy fails with the check's own texts, and neither folder changes.
TEST_F(PrefsCheck, ASupportFolderThatBecameALinkIsNotWrittenThrough) {
    const std::string reported = tree.at("reported");
    auto check = input(tree.at("initial"), prefix + reported + "\n");
    // The support path becomes a link to a full copy of the old folder plus a file that is not the
    // support folder's. With `target_dir_was_link` false, the check refuses all six writes through
    // it.
    fs::rename(tree.at("support"), tree.at("moved"));
    fs::copy(tree.at("moved"), tree.at("elsewhere"), fs::copy_options::recursive);
    tree.file("elsewhere/outside.txt", "not the support folder's");
    tree.link(tree.at("elsewhere"), "support");
    const auto elsewhere_before = tree_of(tree.at("elsewhere"));
    const auto moved_before = tree_of(tree.at("moved"));

    EXPECT_EQ(
        run(std::move(check)),
        found_then(
            reported,
            {mismatch,
             {"Error removing initial Lumatrace logs at " +
                  tree.at("support/ZTL 2025 Built In Lumatrace Log"),
              "Error removing initial _BugReport.txt at " + tree.at("support/_BugReport.txt"),
              "Error removing initial timestamped bug report at " +
                  tree.at("support/" + initial_stamp),
              "Error re-copying Lumatrace logs from " + reported + "/lumatrace/log",
              "Error re-copying _BugReport.txt from " + reported + "/_bugreports/_BugReport.txt",
              "Error re-copying timestamped bug report from " + reported +
                  "/_bugreports/_BugReport.txt"}}));
    EXPECT_EQ(tree_of(tree.at("elsewhere")), elsewhere_before);
    EXPECT_EQ(tree_of(tree.at("moved")), moved_before);
}

// A support folder that was a link already when the collection accepted it is followed.
TEST_F(PrefsCheck, ASupportFolderThatWasALinkIsFollowed) {
    const std::string reported = tree.at("reported");
    fs::rename(tree.at("support"), tree.at("real support"));
    tree.link(tree.at("real support"), "support");
    auto check = input(tree.at("initial"), prefix + reported + "\n");
    // Already a link when accepted, so the check follows it and works in "real support".
    check.target_dir_was_link = true;
    EXPECT_EQ(run(std::move(check)), found_then(reported, {mismatch, removed_all, recopied_all}));
    const auto support = tree_of(tree.at("real support"));
    EXPECT_EQ(support.at("_BugReport.txt"), "reported report");
    EXPECT_FALSE(support.contains(initial_stamp));
    EXPECT_FALSE(support.contains("ZTL 2025 Built In Lumatrace Log/initial-only.log"));
}

TEST_F(PrefsCheck, AReportedFolderWithoutTheItemsLeavesTheSupportFolderWithoutThem) {
    // Percent-encoded where the real folder has a blank: not the same path, and it does not exist.
    tree.dir("with blank");
    const std::string reported = tree.at("with%20blank");
    // This console log has no line ending, and the last line is still parsed.
    const auto texts = run(input(tree.at("with blank"), prefix + reported));
    // Nothing exists at the reported path, so after the removals each source is reported missing.
    // Only the console log and the earlier file are left.
    EXPECT_EQ(texts, found_then(reported, {mismatch,
                                           removed_all,
                                           {"Correct Lumatrace log path not found: " + reported +
                                                "/lumatrace/log",
                                            "Correct bug report path not found: " + reported +
                                                "/_bugreports/_BugReport.txt"}}));
    const std::map<std::string, std::string> left{{"earlier collection.txt", "stays"},
                                                  {"ZTL 2025 Console Log.txt", prefix + reported}};
    EXPECT_EQ(tree_of(tree.at("support")), left);
}

TEST_F(PrefsCheck, WithoutAnInitialFolderNothingIsRemovedAndTheReportedOneIsCopied) {
    const std::string reported = tree.at("reported") + "/";
    // An empty initial folder never matches, so this is a mismatch. With no remembered copies, no
    // removal is attempted and no removal text appears.
    auto check = input("", prefix + reported + "\n");
    check.copied_log_folder.reset();
    check.copied_report.reset();
    check.copied_stamped_report.reset();
    // Removed first, so the re-copied log folder must equal the reported one entry for entry.
    fs::remove_all(tree.at("support/ZTL 2025 Built In Lumatrace Log"));
    const auto texts = run(std::move(check));
    EXPECT_EQ(texts, found_then(reported, {mismatch, recopied_all}));
    EXPECT_EQ(tree_of(tree.at("support/ZTL 2025 Built In Lumatrace Log")),
              tree_of(tree.at("reported/lumatrace/log")));
    EXPECT_EQ(content_of(tree.at("support/" + reported_stamp)), "reported report");
    // The initial stamped report was not remembered, so it stays beside the new one.
    EXPECT_EQ(content_of(tree.at("support/" + initial_stamp)), "initial report");
}

TEST_F(PrefsCheck, FailedRemovalsAndCopiesAreReportedAndTheCheckGoesOn) {
    const std::string reported = tree.at("reported");
    auto check = input(tree.at("initial"), prefix + reported + "\n");
    // The remembered log folder is gone, the remembered report is now a folder (a file removal
    // fails on it, and so does the copy onto it), and a file blocks the log folder's place.
    check.copied_log_folder = tree.at("support/gone");
    fs::remove(tree.at("support/_BugReport.txt"));
    tree.file("support/_BugReport.txt/inside.txt", "x");
    check.copied_stamped_report = tree.at("support/gone.txt");
    fs::remove_all(tree.at("support/ZTL 2025 Built In Lumatrace Log"));
    tree.file("support/ZTL 2025 Built In Lumatrace Log", "a file in the way");

    // Each failure is reported and the next step still runs. The stamped report's re-copy targets
    // a new name and succeeds although its removal failed.
    const auto texts = run(std::move(check));
    const std::string log_source = reported + "/lumatrace/log";
    const std::string report_source = reported + "/_bugreports/_BugReport.txt";
    EXPECT_EQ(
        texts,
        found_then(
            reported,
            {mismatch,
             {"Error removing initial Lumatrace logs at " + tree.at("support/gone"),
              "Error removing initial _BugReport.txt at " + tree.at("support/_BugReport.txt"),
              "Error removing initial timestamped bug report at " + tree.at("support/gone.txt"),
              "Error re-copying Lumatrace logs from " + log_source,
              "Error re-copying _BugReport.txt from " + report_source,
              "Re-copied timestamped bug report from correct path."}}));
    // Removal used only the remembered path "gone.txt", so the real initial stamp is untouched.
    EXPECT_EQ(content_of(tree.at("support/" + initial_stamp)), "initial report");
    EXPECT_EQ(content_of(tree.at("support/" + reported_stamp)), "reported report");
}

TEST_F(PrefsCheck, AnEmptyReportedFolderNamesPathsInTheWorkingFolder) {
    // The empty reported path is joined with the item names without a leading separator, so the
    // sources are looked up relative to "elsewhere", which holds neither.
    const testing::ScopedCwd cwd(tree.dir("elsewhere"));
    // Trailing blanks after the prefix are dropped, which leaves an empty path.
    const auto texts = run(input(tree.at("initial"), prefix + "  \n"));
    EXPECT_EQ(texts,
              found_then("", {mismatch,
                              removed_all,
                              {"Correct Lumatrace log path not found: lumatrace/log",
                               "Correct bug report path not found: _bugreports/_BugReport.txt"}}));
}

TEST_F(PrefsCheck, AnUnusableConsoleLogEndsTheCheckWithoutChanges) {
    const std::string good_line = prefix + tree.at("reported") + "\n";
    const struct {
        std::optional<std::string> log;  // none: no log at all
        std::string last_text;
    } cases[] = {
        {std::nullopt,
         "Failed to read console log file after 5s: No such file or directory (os error 2)"},
        {good_line + "\xC3\n",
         "Failed to read console log file after 5s: stream did not contain valid UTF-8"},
        {"", "Could not find 'Prefs path' line in console log after 5s."},
        {"Zantrel\n[info] " + good_line,
         "Could not find 'Prefs path' line in console log after 5s."},
    };
    for (const auto& c : cases) {
        auto check = input(tree.at("initial"), c.log.value_or(""));
        // `input` always writes the log, so the "no log" case deletes it afterwards.
        if (!c.log) fs::remove(check.console_log_path);
        const auto before = tree_of(tree.at("support"));
        const std::vector<std::string> expected{
            "Starting preference path check (5s delay)...",
            "Checking console log for actual preferences path...", c.last_text};
        EXPECT_EQ(run(std::move(check)), expected);
        // A check that ends early leaves the support folder untouched.
        EXPECT_EQ(tree_of(tree.at("support")), before);
    }
}

// Records when each event arrived.
class TimedSink final : public shell::EventSink {
  public:
    // Called from runtime worker threads, so each event is stored under the lock together with its
    // arrival time on the steady clock.
    void deliver(std::string_view, std::string_view payload) noexcept override {
        const std::lock_guard lock(mutex_);
        events_.emplace_back(nlohmann::json::parse(payload).get<std::string>(),
                             std::chrono::steady_clock::now());
    }
    // Returns a copy taken under the lock, so the caller never reads while a worker appends.
    std::vector<std::pair<std::string, std::chrono::steady_clock::time_point>> events() const {
        const std::lock_guard lock(mutex_);
        return events_;
    }

  private:
    mutable std::mutex mutex_;
    std::vector<std::pair<std::string, std::chrono::steady_clock::time_point>> events_;
};

TEST_F(PrefsCheck, TheWaitIsATimerThatHoldsNoThread) {
    // One worker only: a check that slept on it would keep the other task out until it ended.
    shell::Runtime one_worker(1);
    auto timed = std::make_shared<TimedSink>();
    const shell::ShellHandle handle(timed, one_worker);
    auto check = input(tree.at("initial"), prefix + tree.at("initial"));
    check.shell_handle = handle;
    const auto delay = 300ms;
    // The check is queued first. If its wait blocked the only worker, "another task ran" could
    // arrive only after the check had finished.
    one_worker.spawn("verify_prefs_path", [check = std::move(check), delay]() mutable {
        verify_prefs_path(std::move(check), delay);
    });
    one_worker.spawn("other", [handle] { handle.emit("status_update", "another task ran"); });
    one_worker.join();

    const auto events = timed->events();
    // Five events: the check's start, check and found texts, its confirmation (initial equals
    // reported here), and the other task's text.
    ASSERT_EQ(events.size(), 5u);
    EXPECT_EQ(events[0].first, "Starting preference path check (5s delay)...");
    // The other task ran between the start text and the end of the wait.
    EXPECT_EQ(events[1].first, "another task ran");
    EXPECT_EQ(events[2].first, "Checking console log for actual preferences path...");
    // The second check text comes at least the full delay after the first, so the timer really
    // waited.
    EXPECT_GE(events[2].second - events[0].second, delay);
}

}  // namespace
}  // namespace caseloom
