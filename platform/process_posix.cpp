#include "platform/process.hpp"
#include "platform/result.hpp"

#include "platform/descriptor_posix.hpp"
#include "platform/error_text.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <string_view>
#include <thread>
#include <utility>

extern char** environ;

namespace caseloom::platform {
namespace {

constexpr std::string_view default_search_path = "/bin:/usr/bin";

bool is_executable_file(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           ::access(path.c_str(), X_OK) == 0;
}

// Owns the pipe ends and file actions of one start.
class SpawnActions {
  public:
    SpawnActions() { posix_spawn_file_actions_init(&actions_); }
    ~SpawnActions() { posix_spawn_file_actions_destroy(&actions_); }
    SpawnActions(const SpawnActions&) = delete;
    SpawnActions& operator=(const SpawnActions&) = delete;
    posix_spawn_file_actions_t* get() { return &actions_; }

  private:
    posix_spawn_file_actions_t actions_;
};

result<std::pair<Descriptor, Descriptor>> make_pipe() {
    std::array<int, 2> fds{};
    if (::pipe2(fds.data(), O_CLOEXEC) != 0) return std::unexpected(last_os_error_text());
    return std::pair{Descriptor(fds[0]), Descriptor(fds[1])};
}

// Starts `program` (searched on PATH when bare) and returns its process id.
result<pid_t> start(const std::string& program, const std::vector<std::string>& args,
                    posix_spawn_file_actions_t* actions) {
    auto resolved = find_program(program);
    if (!resolved) return std::unexpected(resolved.error());
    const std::string path = resolved->native();

    std::vector<char*> argv;
    argv.reserve(args.size() + 2);
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);

    // The program ignores SIGPIPE for itself; a started program gets the default back.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    pid_t pid = 0;
    const int rc = ::posix_spawn(&pid, path.c_str(), actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    if (rc != 0) return std::unexpected(os_error_text(rc));
    return pid;
}

result<int> wait_for(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return std::unexpected(last_os_error_text());
    }
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return status;
}

}  // namespace

result<std::filesystem::path> find_program(const std::string& name) {
    if (name.empty()) return std::unexpected("program not found");
    if (name.find('/') != std::string::npos) return std::filesystem::path(name);
    const char* env_path = std::getenv("PATH");
    const std::string_view search = env_path ? std::string_view(env_path) : default_search_path;
    std::size_t start = 0;
    while (start <= search.size()) {
        std::size_t end = search.find(':', start);
        if (end == std::string_view::npos) end = search.size();
        std::string dir(search.substr(start, end - start));
        if (dir.empty()) dir = ".";
        std::string candidate = dir + "/" + name;
        if (is_executable_file(candidate)) return std::filesystem::path(std::move(candidate));
        start = end + 1;
    }
    return std::unexpected("program not found");
}

result<void> spawn_detached(const std::string& program, const std::vector<std::string>& args) {
    auto pid = start(program, args, nullptr);
    if (!pid) return std::unexpected(pid.error());
    // Released at once: a detached reaper collects the exit so no zombie is left behind.
    std::thread([child = *pid] {
        int status = 0;
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return {};
}

result<int> run_and_wait(const std::string& program, const std::vector<std::string>& args) {
    auto pid = start(program, args, nullptr);
    if (!pid) return std::unexpected(pid.error());
    return wait_for(*pid);
}

result<CapturedRun> run_captured(const std::string& program, const std::vector<std::string>& args) {
    auto out_pipe = make_pipe();
    if (!out_pipe) return std::unexpected(out_pipe.error());
    auto err_pipe = make_pipe();
    if (!err_pipe) return std::unexpected(err_pipe.error());

    SpawnActions actions;
    // A captured run gets no input: the tool must not read what the program's caller types.
    posix_spawn_file_actions_addopen(actions.get(), STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(actions.get(), out_pipe->second.get(), STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(actions.get(), err_pipe->second.get(), STDERR_FILENO);
    auto pid = start(program, args, actions.get());
    out_pipe->second.reset();
    err_pipe->second.reset();
    if (!pid) return std::unexpected(pid.error());

    CapturedRun run{0, {}, {}};
    std::array<pollfd, 2> fds{pollfd{out_pipe->first.get(), POLLIN, 0},
                              pollfd{err_pipe->first.get(), POLLIN, 0}};
    std::array<std::string*, 2> sinks{&run.out, &run.err};
    int open_count = 2;
    std::array<char, 65536> buffer{};
    while (open_count > 0) {
        if (::poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR) continue;
            return std::unexpected(last_os_error_text());
        }
        for (std::size_t i = 0; i < fds.size(); ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            const ssize_t n = ::read(fds[i].fd, buffer.data(), buffer.size());
            if (n > 0) {
                sinks[i]->append(buffer.data(), static_cast<std::size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                fds[i].fd = -1;
                --open_count;
            }
        }
    }
    auto code = wait_for(*pid);
    if (!code) return std::unexpected(code.error());
    run.exit_code = *code;
    return run;
}

void end_process(int code) {
    std::fflush(nullptr);
    ::_exit(code);
}

}  // namespace caseloom::platform
