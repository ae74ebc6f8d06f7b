// The copy from a preferences folder with texts of the test's own: each step's text filled with
// its source or its failure, and the copies that succeeded. The collection's and the check's own
// texts are tested with them.
#include "src/prefs_copy.hpp"
#include "shell/runtime.hpp"
#include "tests/support/temp_tree.hpp"
#include "tests/support/test_calls.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

namespace caseloom {
namespace {

using testing::RecordingSink;
using testing::TempTree;

// Each text marks where the source path or the error goes; the test expects the report text, with
// its {x} and unclosed {path, to come out unchanged.
constexpr PrefsCopyTexts texts{
    .log_folder_missing = "log missing: {path}",
    .logs_copied = "logs copied from {path}",
    .logs_failed = "logs failed from {path}: {error}",
    .report_missing = "report missing: {path}",
    .report_copied = "report copied {x} {path",
    .report_failed = "report failed: {error}",
    .stamped_report_copied = "stamped copied from {path}",
    .stamped_report_failed = "stamped failed: {error}",
};

struct Copied {
    PrefsCopies copies;
    std::vector<std::string> texts;
};

// Runs the copy with a fresh runtime and a recording sink, then returns what it copied together
// with each text it sent, in the order sent.
Copied copy(const std::string& prefs, const std::string& target) {
    shell::Runtime runtime;
    const auto sink = std::make_shared<RecordingSink>();
    Copied copied{copy_from_prefs_folder(shell::ShellHandle(sink, runtime), prefs,
                                         SupportFolder{target, false}, "ZTL", "2025", texts),
                  {}};
    // Every payload is a JSON string, so parsing it gives back the plain text; the event names are
    // not checked.
    for (const auto& [event, payload] : sink->events())
        copied.texts.push_back(nlohmann::json::parse(payload).get<std::string>());
    return copied;
}

TEST(PrefsCopy, FillsTheTextsWithTheSourceAndTheFailureOnly) {
    const TempTree tree;
    // Marks in the folder's own name are shown as they are.
    const std::string prefs = tree.at("prefs {path} {error}");
    tree.file("prefs {path} {error}/lumatrace/log/render.log", "render");
    tree.file("prefs {path} {error}/_bugreports/_BugReport.txt", "report");
    // A file sits where the log folder copy would go, so that copy fails with "File exists" while
    // both report copies still go ahead.
    tree.file("support/ZTL 2025 Built In Lumatrace Log", "a file where the folder goes");

    const Copied copied = copy(prefs, tree.dir("support"));
    EXPECT_EQ(copied.texts,
              (std::vector<std::string>{
                  "logs failed from " + prefs + "/lumatrace/log: File exists (os error 17)",
                  "report copied {x} {path",
                  "stamped copied from " + prefs + "/_bugreports/_BugReport.txt",
              }));
    // The failed log copy leaves no path, but the report and the stamped report still have theirs.
    EXPECT_EQ(copied.copies.log_folder, std::nullopt);
    EXPECT_EQ(copied.copies.report, tree.at("support/_BugReport.txt"));
    EXPECT_TRUE(copied.copies.stamped_report.has_value());

    // This folder is never created, so both sources are missing and no stamped report is tried,
    // which gives exactly two texts.
    const std::string gone = tree.at("gone {error}");
    const Copied none = copy(gone, tree.at("support"));
    EXPECT_EQ(none.texts, (std::vector<std::string>{
                              "log missing: " + gone + "/lumatrace/log",
                              "report missing: " + gone + "/_bugreports/_BugReport.txt",
                          }));
    EXPECT_FALSE(none.copies.log_folder || none.copies.report || none.copies.stamped_report);
}

}  // namespace
}  // namespace caseloom
