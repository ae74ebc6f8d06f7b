/*
 * Exercises the POSIX file layer inside the TempDir fixture's folder root_: the one-level walk,
 * copying, whole reads, folder creation, recursive removal and the link check. Each failure is
 * compared with the exact "message (os error N)" text. Calls that might block run through
 * unless_stuck, and calls that must hit a resource limit run through true_in_child_limited with
 * that limit lowered.
 */
#include "platform/files.hpp"
#include "platform/paths.hpp"
#include "temp_dir.hpp"
#include "tests/support/limited_child.hpp"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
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

using Walk = testing::TempDir;

// The walk gives the root's own entry first and then its children in an order the test does not
// rely on, hence the map. Links, whether working or broken, count as non-folders even when they
// point at a folder.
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
    // A missing root produces no callback at all, not even one for the root.
    walk_depth1(root_ / "missing", [&](const WalkEntry& e) {
        seen.push_back(e);
        return true;
    });
    EXPECT_TRUE(seen.empty());
}

using Files = testing::TempDir;

// The source has 300000 bytes with owner execute set and is copied over an existing file. The
// result must hold exactly the source bytes, and the execute bit must carry over.
TEST_F(Files, CopyReplacesAndKeepsPermissions) {
    tree_.file("a", std::string(300000, 'x'));
    fs::permissions(root_ / "a",
                    fs::perms::owner_read | fs::perms::owner_write | fs::perms::owner_exec);
    tree_.file("b", "old content that is longer");
    ASSERT_TRUE(platform::copy_file(root_ / "a", root_ / "b").has_value());
    EXPECT_EQ(read_file(root_ / "b").value(), std::string(300000, 'x'));
    EXPECT_EQ(fs::status(root_ / "b").permissions() & fs::perms::owner_exec, fs::perms::owner_exec);
    EXPECT_EQ(platform::copy_file(root_ / "none", root_ / "c").error(),
              "No such file or directory (os error 2)");
    EXPECT_EQ(read_file(root_ / "none").error(), "No such file or directory (os error 2)");
    tree_.file("file", "x");
    // create_dir_all fails with EEXIST when a plain file sits at the path. It succeeds both for a
    // new chain of three levels and for folders that already exist.
    EXPECT_EQ(create_dir_all(root_ / "file").error(), "File exists (os error 17)");
    EXPECT_TRUE(create_dir_all(root_ / "x" / "y" / "z").has_value());
    EXPECT_TRUE(create_dir_all(root_ / "x" / "y").has_value());
}

// Reads a file whole in binary through the standard streams, independently of the read_file under
// test.
std::string content_of(const fs::path& file) {
    std::ostringstream content;
    content << std::ifstream(file, std::ios::binary).rdbuf();
    return content.str();
}

// Runs `body` on a thread of its own and gives its value, or nothing when it has not ended
// within a generous time: an operation that waits for ever fails the test instead of hanging it.
template <class Body>
auto unless_stuck(Body body) -> std::optional<decltype(body())> {
    // The task is shared with the thread, so the detached thread still owns what it runs after the
    // wait gives up and this function returns. A stuck thread is left running for the rest of the
    // process.
    auto task = std::make_shared<std::packaged_task<decltype(body())()>>(std::move(body));
    auto done = task->get_future();
    std::thread([task] { (*task)(); }).detach();
    if (done.wait_for(std::chrono::seconds(20)) != std::future_status::ready) return std::nullopt;
    return done.get();
}

// EINVAL's text. These tests expect it for a copy onto its own source, for special files and for
// paths holding a NUL byte.
const std::string invalid_argument = "Invalid argument (os error 22)";

// A copy onto the same file fails before anything is written, whether the file is named directly,
// through a hard link or through a symlink as the source. The file keeps its content, and the
// folder still holds only the file, the hard link and the symlink.
TEST_F(Files, ACopyOntoItsSourceFailsBeforeWritingAnything) {
    tree_.file("report.txt", "the only copy");
    fs::create_hard_link(root_ / "report.txt", root_ / "second name.txt");
    EXPECT_EQ(platform::copy_file(root_ / "report.txt", root_ / "report.txt").error(),
              invalid_argument);
    EXPECT_EQ(platform::copy_file(root_ / "report.txt", root_ / "second name.txt").error(),
              invalid_argument);
    EXPECT_EQ(
        platform::copy_file(tree_.link("report.txt", "link.txt"), root_ / "report.txt").error(),
        invalid_argument);
    EXPECT_EQ(content_of(root_ / "report.txt"), "the only copy");
    EXPECT_EQ(std::distance(fs::directory_iterator(root_), fs::directory_iterator()), 3);
}

// A link to a file and a link to a folder at the destination both end up as regular files holding
// the copy. The target outside keeps its content and gains no entry.
TEST_F(Files, ALinkAtTheDestinationIsReplacedNotWrittenThrough) {
    tree_.file("source.txt", "new");
    tree_.file("outside/kept.txt", "outside");
    fs::create_directory(root_ / "support");
    tree_.link(root_ / "outside/kept.txt", "support/file link");
    tree_.link(root_ / "outside", "support/folder link");
    for (const char* name : {"file link", "folder link"}) {
        ASSERT_TRUE(platform::copy_file(root_ / "source.txt", root_ / "support" / name)) << name;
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

// Copying from or onto a FIFO, a device or a bound socket, and reading a FIFO or socket whole,
// must each fail with EINVAL at once. Opening a FIFO that has no writer can block, so each case
// runs under unless_stuck.
TEST_F(Files, SpecialFilesAreRefusedWithoutWaitingOnThem) {
    tree_.file("source.txt", "data");
    ASSERT_EQ(::mkfifo((root_ / "fifo").c_str(), 0600), 0);
    const int listening = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socket_path = (root_ / "socket").native();
    ASSERT_LT(socket_path.size(), sizeof address.sun_path);
    socket_path.copy(address.sun_path, socket_path.size());
    ASSERT_EQ(::bind(listening, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    const struct {
        const char* what;
        std::function<result<void>()> operation;
    } cases[] = {
        {"a FIFO as the source",
         [&] { return platform::copy_file(root_ / "fifo", root_ / "copy"); }},
        {"a device as the source",
         [&] { return platform::copy_file("/dev/zero", root_ / "copy"); }},
        {"a FIFO at the destination",
         [&] { return platform::copy_file(root_ / "source.txt", root_ / "fifo"); }},
        {"a socket as the source",
         [&] { return platform::copy_file(socket_path, root_ / "copy"); }},
        {"a socket at the destination",
         [&] { return platform::copy_file(root_ / "source.txt", socket_path); }},
        {"a socket read whole",
         [&]() -> result<void> {
             if (auto read = read_file(socket_path); !read) return std::unexpected(read.error());
             return {};
         }},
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
    EXPECT_TRUE(fs::is_socket(socket_path));
    EXPECT_FALSE(fs::exists(root_ / "copy"));
    ::close(listening);
}

// A copy that stopped at the reported length would come out empty. This one must hold the process
// status, which begins with "Name:".
TEST_F(Files, ACopyReadsToTheEndNotToTheSizeFirstReported) {
    // The system reports the size of this file as 0.
    ASSERT_EQ(fs::file_size("/proc/self/status"), 0u);
    ASSERT_TRUE(platform::copy_file("/proc/self/status", root_ / "status"));
    EXPECT_TRUE(content_of(root_ / "status").starts_with("Name:")) << content_of(root_ / "status");
}

// As the system's copy call: the file of that name is written in place, so a folder that may not
// be written to takes a new copy into a file that may, and nothing else appears beside it.
TEST_F(Files, ACopyWritesTheExistingFileInPlace) {
    tree_.file("report.txt", std::string(200000, 'n'));
    tree_.file("support/report.txt", "the earlier copy");
    fs::permissions(root_ / "support/report.txt", fs::perms::owner_read | fs::perms::owner_write);
    // The identity taken here must match the one after the copy, which shows the same file was
    // overwritten rather than replaced.
    const FileIdentity before = identity_of(root_ / "support/report.txt").value();
    // With the folder read-only, no new entry can be created in it, so only writing into the
    // existing file can succeed.
    fs::permissions(root_ / "support", fs::perms::owner_read | fs::perms::owner_exec);
    ASSERT_TRUE(platform::copy_file(root_ / "report.txt", root_ / "support/report.txt"));
    fs::permissions(root_ / "support", fs::perms::owner_all);
    EXPECT_EQ(content_of(root_ / "support/report.txt"), std::string(200000, 'n'));
    EXPECT_EQ(identity_of(root_ / "support/report.txt").value(), before);
    EXPECT_EQ(std::distance(fs::directory_iterator(root_ / "support"), fs::directory_iterator()),
              1);

    // A copy that cannot be written whole fails with the system's error and leaves no other file.
    EXPECT_TRUE(testing::true_in_child_limited(RLIMIT_FSIZE, 65536, [&] {
        // The child may write at most 64 KiB per file, so writing 200000 bytes must fail with
        // EFBIG's text. The count below then shows that no partial file was left.
        const auto copied = platform::copy_file(root_ / "report.txt", root_ / "support/report.txt");
        return !copied && copied.error() == "File too large (os error 27)";
    }));
    EXPECT_EQ(std::distance(fs::directory_iterator(root_ / "support"), fs::directory_iterator()),
              1);
}

// Each operation gets a path with a NUL byte inside and must refuse the whole path with EINVAL
// rather than act on the part before the NUL. So no "made" folder and no "copy" file appear, and
// "dir" stays empty.
TEST_F(Files, APathHoldingNulNamesNoFile) {
    tree_.file("file", "x");
    fs::create_directory(root_ / "dir");
    const auto nul = [&](const std::string& before, const std::string& after) {
        // The path is built from a std::string, which keeps the embedded NUL where a C string
        // would end.
        return fs::path(root_.native() + "/" + before + std::string(1, '\0') + after);
    };
    const struct {
        const char* what;
        std::function<std::string()> error;
    } cases[] = {
        {"create_dir_all", [&] { return create_dir_all(nul("made", "/anything")).error(); }},
        {"copy_file from",
         [&] { return platform::copy_file(nul("file", "junk"), root_ / "copy").error(); }},
        {"copy_file to",
         [&] { return platform::copy_file(root_ / "file", nul("copy", "junk")).error(); }},
        {"read_file", [&] { return read_file(nul("file", "junk")).error(); }},
        {"last_write_time", [&] { return platform::last_write_time(nul("file", "junk")).error(); }},
        {"list_dir", [&] { return list_dir(nul("dir", "junk")).error(); }},
        {"identity_of", [&] { return identity_of(nul("file", "junk")).error(); }},
        {"remove_file", [&] { return remove_file(nul("file", "junk")).error(); }},
        {"remove_dir_all", [&] { return remove_dir_all(nul("dir", "junk")).error(); }},
        {"expect_no_link", [&] { return expect_no_link(nul("file", "junk")).error(); }},
    };
    for (const auto& c : cases) EXPECT_EQ(c.error(), invalid_argument) << c.what;
    EXPECT_FALSE(path_exists(nul("file", "junk")));
    EXPECT_FALSE(fs::exists(root_ / "made"));
    EXPECT_FALSE(fs::exists(root_ / "copy"));
    EXPECT_TRUE(fs::is_empty(root_ / "dir"));
}

using Removal = testing::TempDir;

// remove_dir_all refuses a link to a folder, with or without a trailing slash. When it removes a
// real tree, it deletes the links inside as links, so the folder they point to keeps its file.
// remove_file then deletes the top link itself, and a second call finds nothing.
TEST_F(Removal, NeverEntersOrFollowsALink) {
    tree_.file("outside/kept.txt", "kept");
    fs::create_directory(root_ / "support");
    tree_.link(root_ / "outside", "support/link");
    tree_.file("support/tree/inner/file", "x");
    tree_.file("support/tree/inner/deeper/file", "x");
    tree_.link(root_ / "outside", "support/tree/inner/link");
    tree_.link(root_ / "outside/kept.txt", "support/tree/file link");
    EXPECT_EQ(remove_dir_all(root_ / "support/link").error(), "Not a directory (os error 20)");
    EXPECT_EQ(remove_dir_all(root_ / "support/link/").error(), "Not a directory (os error 20)");
    EXPECT_TRUE(remove_dir_all(root_ / "support/tree"));
    EXPECT_FALSE(fs::exists(fs::symlink_status(root_ / "support/tree")));
    EXPECT_EQ(content_of(root_ / "outside/kept.txt"), "kept");
    EXPECT_TRUE(remove_file(root_ / "support/link"));
    EXPECT_TRUE(fs::exists(root_ / "outside/kept.txt"));
    EXPECT_EQ(remove_file(root_ / "support/link").error(),
              "No such file or directory (os error 2)");
}

// One folder is open at a time, so a tree deeper than the number of files a process may have
// open is removed whole.
TEST_F(Removal, ATreeDeeperThanTheOpenFileLimitGoesWhole) {
    fs::path deepest = root_ / "deep";
    for (int level = 0; level < 300; ++level) deepest /= "d";
    fs::create_directories(deepest);
    // A file at the very bottom and a side file near the top make sure files at both ends of the
    // depth are removed, not just folders.
    tree_.file(fs::relative(deepest / "f", root_), "bottom");
    tree_.file("deep/d/d/side", "side");
    EXPECT_TRUE(testing::true_in_child_limited(
        RLIMIT_NOFILE, 64, [&] { return remove_dir_all(root_ / "deep").has_value(); }));
    EXPECT_FALSE(fs::exists(root_ / "deep"));
}

// expect_no_link accepts a real folder, a missing path and a path that only passes through a link.
// It fails with ELOOP when the last component is a link, even with trailing slashes or when it is
// a link to a link.
TEST_F(Removal, OnlyALinkAtThePathItselfCounts) {
    fs::create_directory(root_ / "support");
    tree_.link(root_ / "support", "link");
    tree_.link(root_ / "link", "link to link");
    EXPECT_TRUE(expect_no_link(root_ / "support"));
    EXPECT_TRUE(expect_no_link(root_ / "missing"));
    EXPECT_TRUE(expect_no_link((root_ / "link").native() + "/inside-is-fine"));
    for (const std::string path : {(root_ / "link").native(), (root_ / "link").native() + "//",
                                   (root_ / "link to link").native()})
        EXPECT_EQ(expect_no_link(path).error(), "Too many levels of symbolic links (os error 40)")
            << path;
}

}  // namespace
}  // namespace caseloom::platform
