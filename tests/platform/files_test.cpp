#include "platform/files.hpp"
#include "platform/paths.hpp"
#include "temp_dir.hpp"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace caseloom::platform {
namespace {

namespace fs = std::filesystem;

// Copies into the folder that holds `to`, under its last name.
result<void> copy_to(const fs::path& from, const fs::path& to) {
    auto folder = Folder::open(to.parent_path());
    if (!folder) return std::unexpected(folder.error());
    return folder->copy_file_in(from, to.filename().native());
}

using Walk = testing::TempDir;

TEST_F(Walk, YieldsTheRootFirstThenEntriesWithTheirOwnTypes) {
    fs::create_directory(root_ / "folder");
    tree_.file("file", "x");
    fs::create_directory_symlink(root_ / "folder", root_ / "link");
    fs::create_symlink(root_ / "gone", root_ / "broken");
    std::vector<WalkEntry> seen;
    walk_depth1(root_, [&](const WalkEntry& e) {
        seen.push_back(e);
        return true;
    });
    ASSERT_EQ(seen.size(), 5u);
    EXPECT_EQ(seen[0].name, root_.filename().native());
    EXPECT_TRUE(seen[0].is_dir);
    std::map<std::string, bool> types;
    for (std::size_t i = 1; i < seen.size(); ++i) {
        types[seen[i].name] = seen[i].is_dir;
        EXPECT_EQ(seen[i].path, root_ / seen[i].name);
    }
    EXPECT_EQ(types, (std::map<std::string, bool>{
                         {"broken", false}, {"file", false}, {"folder", true}, {"link", false}}));

    // A root that is itself a link is listed, though its own entry is no folder.
    seen.clear();
    walk_depth1(root_ / "link", [&](const WalkEntry& e) {
        seen.push_back(e);
        return true;
    });
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_FALSE(seen[0].is_dir);
    EXPECT_EQ(seen[0].name, "link");

    seen.clear();
    walk_depth1(root_ / "missing", [&](const WalkEntry& e) {
        seen.push_back(e);
        return true;
    });
    EXPECT_TRUE(seen.empty());
}

using Files = testing::TempDir;

TEST_F(Files, CopyReplacesAndKeepsPermissions) {
    tree_.file("a", std::string(300000, 'x'));
    fs::permissions(root_ / "a",
                    fs::perms::owner_read | fs::perms::owner_write | fs::perms::owner_exec);
    tree_.file("b", "old content that is longer");
    ASSERT_TRUE(copy_to(root_ / "a", root_ / "b").has_value());
    EXPECT_EQ(read_file(root_ / "b").value(), std::string(300000, 'x'));
    EXPECT_EQ(fs::status(root_ / "b").permissions() & fs::perms::owner_exec, fs::perms::owner_exec);
    EXPECT_EQ(copy_to(root_ / "none", root_ / "c").error(),
              "No such file or directory (os error 2)");
    EXPECT_EQ(read_file(root_ / "none").error(), "No such file or directory (os error 2)");
    tree_.file("file", "x");
    EXPECT_EQ(create_dir_all(root_ / "file").error(), "File exists (os error 17)");
    EXPECT_TRUE(create_dir_all(root_ / "x" / "y" / "z").has_value());
    EXPECT_TRUE(create_dir_all(root_ / "x" / "y").has_value());
}

std::string content_of(const fs::path& file) {
    std::ostringstream content;
    content << std::ifstream(file, std::ios::binary).rdbuf();
    return content.str();
}

// Runs `body` on a thread of its own and gives its value, or nothing when it has not ended
// within a generous time: an operation that waits for ever fails the test instead of hanging it.
template <class Body>
auto unless_stuck(Body body) -> std::optional<decltype(body())> {
    auto task = std::make_shared<std::packaged_task<decltype(body())()>>(std::move(body));
    auto done = task->get_future();
    std::thread([task] { (*task)(); }).detach();
    if (done.wait_for(std::chrono::seconds(20)) != std::future_status::ready) return std::nullopt;
    return done.get();
}

const std::string invalid_argument = "Invalid argument (os error 22)";

TEST_F(Files, ACopyOntoItsSourceFailsBeforeWritingAnything) {
    tree_.file("report.txt", "the only copy");
    fs::create_hard_link(root_ / "report.txt", root_ / "second name.txt");
    EXPECT_EQ(copy_to(root_ / "report.txt", root_ / "report.txt").error(), invalid_argument);
    EXPECT_EQ(copy_to(root_ / "report.txt", root_ / "second name.txt").error(), invalid_argument);
    EXPECT_EQ(copy_to(tree_.link("report.txt", "link.txt"), root_ / "report.txt").error(),
              invalid_argument);
    EXPECT_EQ(content_of(root_ / "report.txt"), "the only copy");
    EXPECT_EQ(std::distance(fs::directory_iterator(root_), fs::directory_iterator()), 3);
}

TEST_F(Files, ALinkAtTheDestinationIsReplacedNotWrittenThrough) {
    tree_.file("source.txt", "new");
    tree_.file("outside/kept.txt", "outside");
    fs::create_directory(root_ / "support");
    tree_.link(root_ / "outside/kept.txt", "support/file link");
    tree_.link(root_ / "outside", "support/folder link");
    for (const char* name : {"file link", "folder link"}) {
        ASSERT_TRUE(copy_to(root_ / "source.txt", root_ / "support" / name)) << name;
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(root_ / "support" / name)));
        EXPECT_EQ(content_of(root_ / "support" / name), "new");
    }
    EXPECT_EQ(content_of(root_ / "outside/kept.txt"), "outside");
    EXPECT_EQ(std::distance(fs::directory_iterator(root_ / "outside"), fs::directory_iterator()),
              1);
    // No new file is left behind beside the copies.
    EXPECT_EQ(std::distance(fs::directory_iterator(root_ / "support"), fs::directory_iterator()),
              2);
}

TEST_F(Files, SpecialFilesAreRefusedWithoutWaitingOnThem) {
    tree_.file("source.txt", "data");
    ASSERT_EQ(::mkfifo((root_ / "fifo").c_str(), 0600), 0);
    const struct {
        const char* what;
        std::function<result<void>()> operation;
    } cases[] = {
        {"a FIFO as the source", [&] { return copy_to(root_ / "fifo", root_ / "copy"); }},
        {"a device as the source", [&] { return copy_to("/dev/zero", root_ / "copy"); }},
        {"a FIFO at the destination",
         [&] { return copy_to(root_ / "source.txt", root_ / "fifo"); }},
        {"a FIFO read whole",
         [&]() -> result<void> {
             if (auto read = read_file(root_ / "fifo"); !read) return std::unexpected(read.error());
             return {};
         }},
    };
    for (const auto& c : cases) {
        const auto outcome = unless_stuck(c.operation);
        ASSERT_TRUE(outcome.has_value()) << c.what << " waits for ever";
        ASSERT_FALSE(*outcome) << c.what;
        EXPECT_EQ(outcome->error(), invalid_argument) << c.what;
    }
    EXPECT_TRUE(fs::is_fifo(root_ / "fifo"));
    EXPECT_FALSE(fs::exists(root_ / "copy"));
}

TEST_F(Files, ACopyReadsToTheEndNotToTheSizeFirstReported) {
    // The system reports the size of this file as 0.
    ASSERT_EQ(fs::file_size("/proc/self/status"), 0u);
    ASSERT_TRUE(copy_to("/proc/self/status", root_ / "status"));
    EXPECT_TRUE(content_of(root_ / "status").starts_with("Name:")) << content_of(root_ / "status");
}

TEST_F(Files, ACopyThatCannotBeWrittenKeepsTheEarlierOneWhole) {
    tree_.file("report.txt", std::string(200000, 'n'));
    tree_.file("support/report.txt", "the earlier copy");
    // A child process whose files may not grow beyond 64 KiB: writing the copy fails there.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const rlimit limit{65536, 65536};
        ::signal(SIGXFSZ, SIG_IGN);
        ::setrlimit(RLIMIT_FSIZE, &limit);
        const auto copied = copy_to(root_ / "report.txt", root_ / "support/report.txt");
        ::_exit(!copied && copied.error() == "File too large (os error 27)" ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(content_of(root_ / "support/report.txt"), "the earlier copy");
    EXPECT_EQ(std::distance(fs::directory_iterator(root_ / "support"), fs::directory_iterator()),
              1);
}

TEST_F(Files, APathHoldingNulNamesNoFile) {
    tree_.file("file", "x");
    fs::create_directory(root_ / "dir");
    const auto nul = [&](const std::string& before, const std::string& after) {
        return fs::path(root_.native() + "/" + before + std::string(1, '\0') + after);
    };
    const auto folder = Folder::open(root_ / "dir");
    ASSERT_TRUE(folder);
    const std::string nul_name = std::string("file") + '\0' + "junk";
    const struct {
        const char* what;
        std::function<std::string()> error;
    } cases[] = {
        {"create_dir_all", [&] { return create_dir_all(nul("made", "/anything")).error(); }},
        {"copy_file from", [&] { return copy_to(nul("file", "junk"), root_ / "copy").error(); }},
        {"copy_file to", [&] { return copy_to(root_ / "file", nul("copy", "junk")).error(); }},
        {"read_file", [&] { return read_file(nul("file", "junk")).error(); }},
        {"last_write_time", [&] { return platform::last_write_time(nul("file", "junk")).error(); }},
        {"list_dir", [&] { return list_dir(nul("dir", "junk")).error(); }},
        {"identity_of", [&] { return identity_of(nul("file", "junk")).error(); }},
        {"Folder::open", [&] { return Folder::open(nul("dir", "junk")).error(); }},
        {"create_child", [&] { return folder->create_child(nul_name).error(); }},
        {"copy_file_in", [&] { return folder->copy_file_in(root_ / "file", nul_name).error(); }},
        {"remove_file", [&] { return folder->remove_file(nul_name).error(); }},
        {"remove_dir_all", [&] { return folder->remove_dir_all(nul_name).error(); }},
    };
    for (const auto& c : cases) EXPECT_EQ(c.error(), invalid_argument) << c.what;
    EXPECT_FALSE(path_exists(nul("file", "junk")));
    EXPECT_FALSE(fs::exists(root_ / "made"));
    EXPECT_FALSE(fs::exists(root_ / "copy"));
    EXPECT_TRUE(fs::is_empty(root_ / "dir"));
}

using OpenFolder = testing::TempDir;

TEST_F(OpenFolder, WorksInsideTheFolderItOpenedAfterItsPathIsReplaced) {
    tree_.file("support/old.txt", "old");
    tree_.file("support/logs/a.log", "a");
    tree_.file("source.txt", "source");
    auto support = Folder::open(root_ / "support");
    ASSERT_TRUE(support);
    fs::rename(root_ / "support", root_ / "moved");
    tree_.file("decoy/old.txt", "decoy");
    tree_.file("decoy/logs/a.log", "decoy");
    tree_.link(root_ / "decoy", "support");

    EXPECT_TRUE(support->remove_file("old.txt"));
    EXPECT_TRUE(support->remove_dir_all("logs"));
    EXPECT_TRUE(support->copy_file_in(root_ / "source.txt", "new.txt"));
    EXPECT_TRUE(support->create_child("made"));
    EXPECT_EQ(content_of(root_ / "decoy/old.txt"), "decoy");
    EXPECT_EQ(content_of(root_ / "decoy/logs/a.log"), "decoy");
    EXPECT_EQ(content_of(root_ / "moved/new.txt"), "source");
    EXPECT_TRUE(fs::is_directory(root_ / "moved/made"));
    EXPECT_FALSE(fs::exists(root_ / "moved/old.txt") || fs::exists(root_ / "moved/logs"));
    EXPECT_EQ(support->identity(), identity_of(root_ / "moved").value());
}

TEST_F(OpenFolder, NeverEntersOrFollowsALinkInside) {
    tree_.file("outside/kept.txt", "kept");
    fs::create_directory(root_ / "support");
    tree_.link(root_ / "outside", "support/link");
    tree_.file("support/tree/inner/file", "x");
    tree_.link(root_ / "outside", "support/tree/inner/link");
    const auto support = Folder::open(root_ / "support").value();
    EXPECT_EQ(support.create_child("link").error(), "File exists (os error 17)");
    EXPECT_EQ(support.remove_dir_all("link").error(), "Not a directory (os error 20)");
    EXPECT_TRUE(support.remove_dir_all("tree"));
    EXPECT_FALSE(fs::exists(root_ / "support/tree"));
    EXPECT_EQ(content_of(root_ / "outside/kept.txt"), "kept");
    EXPECT_TRUE(support.remove_file("link"));
    EXPECT_TRUE(fs::exists(root_ / "outside/kept.txt"));
}

}  // namespace
}  // namespace caseloom::platform
