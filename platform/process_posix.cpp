#include "platform/process.hpp"

#include "platform/descriptor_posix.hpp"
#include "platform/error_text.hpp"
#include "platform/paths.hpp"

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

// The program's path (searched on PATH when bare) and its argument list for the system.
struct Command {
    std::string path;
    std::vector<char*> argv;
};

result<Command> command_for(const std::string& program, const std::vector<std::string>& args) {
    auto resolved = find_program(program);
    if (!resolved) return std::unexpected(resolved.error());
    Command command{*resolved, {}};
    command.argv.reserve(args.size() + 2);
    command.argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& arg : args) command.argv.push_back(const_cast<char*>(arg.c_str()));
    command.argv.push_back(nullptr);
    return command;
}

// Starts `program` and returns its process id.
result<pid_t> start(const std::string& program, const std::vector<std::string>& args,
                    posix_spawn_file_actions_t* actions) {
    auto command = command_for(program, args);
    if (!command) return std::unexpected(command.error());

    // The program ignores SIGPIPE for itself; a started program gets the default back.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    pid_t pid = 0;
    const int rc = ::posix_spawn(&pid, command->path.c_str(), actions, &attributes,
                                 command->argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    if (rc != 0) return std::unexpected(os_error_text(rc));
    return pid;
}

// How a child ended: its exit code (128 + signal when a signal ended it), and that signal.
struct ExitStatus {
    int code;
    std::optional<int> signal;
};

result<ExitStatus> wait_for(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return std::unexpected(last_os_error_text());
    }
    if (WIFEXITED(status)) return ExitStatus{WEXITSTATUS(status), std::nullopt};
    if (WIFSIGNALED(status)) return ExitStatus{128 + WTERMSIG(status), WTERMSIG(status)};
    return ExitStatus{status, std::nullopt};
}

// A started child that is waited for on every way out, so none is left a zombie.
class Child {
  public:
    explicit Child(pid_t pid) : pid_(pid) {}
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child() {
        if (pid_ > 0) (void)wait_for(pid_);
    }
    result<ExitStatus> wait() { return wait_for(std::exchange(pid_, 0)); }

  private:
    pid_t pid_;
};

// Writes errno to the pipe: the one way a forked child tells why it could not go on.
void report_errno(int pipe_end) {
    const int error = errno;
    (void)!::write(pipe_end, &error, sizeof error);
}

}  // namespace

result<std::string> find_program(const std::string& name) {
    if (names_no_file(name)) return std::unexpected(os_error_text(EINVAL));
    if (name.empty()) return std::unexpected("program not found");
    if (name.find('/') != std::string::npos) return name;
    const char* env_path = std::getenv("PATH");
    const std::string_view search = env_path ? std::string_view(env_path) : default_search_path;
    std::size_t start = 0;
    while (start <= search.size()) {
        std::size_t end = search.find(':', start);
        if (end == std::string_view::npos) end = search.size();
        std::string dir(search.substr(start, end - start));
        // GCC 12 sees an overlapping copy in the assignment of a literal that cannot happen.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
        if (dir.empty()) dir = ".";
#pragma GCC diagnostic pop
        std::string candidate = dir + "/" + name;
        if (is_executable_file(candidate)) return candidate;
        start = end + 1;
    }
    return std::unexpected("program not found");
}

result<void> spawn_detached(const std::string& program, const std::vector<std::string>& args) {
    auto command = command_for(program, args);
    if (!command) return std::unexpected(command.error());
    auto report = make_pipe();
    if (!report) return std::unexpected(report.error());

    // Started through a child that ends at once, so the program becomes the system's child and
    // nothing here has to wait for it. Between fork and exec only calls that are safe in a
    // forked child of a threaded process run; everything is prepared before.
    const pid_t middle = ::fork();
    if (middle < 0) return std::unexpected(last_os_error_text());
    if (middle == 0) {
        const pid_t started = ::fork();
        if (started == 0) {
            struct sigaction default_action {};
            default_action.sa_handler = SIG_DFL;
            ::sigaction(SIGPIPE, &default_action, nullptr);
            ::execve(command->path.c_str(), command->argv.data(), environ);
            report_errno(report->second.get());
            ::_exit(127);
        }
        if (started < 0) report_errno(report->second.get());
        ::_exit(0);
    }
    report->second.reset();
    if (auto waited = wait_for(middle); !waited) return std::unexpected(waited.error());
    // The end closes at the program's exec; an error number arrives when it failed.
    int error = 0;
    ssize_t n = 0;
    do {
        n = ::read(report->first.get(), &error, sizeof error);
    } while (n < 0 && errno == EINTR);
    if (n == static_cast<ssize_t>(sizeof error)) return std::unexpected(os_error_text(error));
    return {};
}

result<int> run_and_wait(const std::string& program, const std::vector<std::string>& args) {
    auto pid = start(program, args, nullptr);
    if (!pid) return std::unexpected(pid.error());
    auto status = wait_for(*pid);
    if (!status) return std::unexpected(status.error());
    return status->code;
}

result<CapturedRun> run_captured(const std::string& program, const std::vector<std::string>& args,
                                 const RunOptions& options) {
    auto out_pipe = make_pipe();
    if (!out_pipe) return std::unexpected(out_pipe.error());
    auto err_pipe = make_pipe();
    if (!err_pipe) return std::unexpected(err_pipe.error());

    SpawnActions actions;
    // A captured run gets no input: the tool must not read what the program's caller types.
    posix_spawn_file_actions_addopen(actions.get(), STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(actions.get(), out_pipe->second.get(), STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(actions.get(), err_pipe->second.get(), STDERR_FILENO);
    if (!options.working_folder.empty())
        posix_spawn_file_actions_addchdir_np(actions.get(), options.working_folder.c_str());
    auto pid = start(program, args, actions.get());
    out_pipe->second.reset();
    err_pipe->second.reset();
    if (!pid) return std::unexpected(pid.error());
    Child child(*pid);
    // Closed before the child is waited for on any way out (a failed poll, an allocation that
    // throws), so that it cannot stay blocked writing to a pipe nobody reads.
    const Descriptor out(std::move(out_pipe->first));
    const Descriptor err(std::move(err_pipe->first));

    CapturedRun run{0, {}, {}};
    std::array<pollfd, 2> fds{pollfd{out.get(), POLLIN, 0}, pollfd{err.get(), POLLIN, 0}};
    std::array<std::string*, 2> sinks{&run.out, &run.err};
    int open_count = 2;
    std::array<char, 65536> buffer{};
    while (open_count > 0 && !run.cut_off) {
        if (::poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR) continue;
            return std::unexpected(last_os_error_text());
        }
        for (std::size_t i = 0; i < fds.size() && !run.cut_off; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            const ssize_t n = ::read(fds[i].fd, buffer.data(), buffer.size());
            if (n > 0) {
                const auto got = static_cast<std::size_t>(n);
                if (options.output_bound &&
                    run.out.size() + run.err.size() + got > *options.output_bound) {
                    // It would write on for ever, or to nobody.
                    ::kill(*pid, SIGKILL);
                    run.cut_off = true;
                } else {
                    sinks[i]->append(buffer.data(), got);
                }
            } else if (n == 0 || errno != EINTR) {
                fds[i].fd = -1;
                --open_count;
            }
        }
    }
    auto status = child.wait();
    if (!status) return std::unexpected(status.error());
    run.exit_code = status->code;
    run.signal = status->signal;
    return run;
}

void end_process(int code) {
    std::fflush(nullptr);
    ::_exit(code);
}

}  // namespace caseloom::platform
