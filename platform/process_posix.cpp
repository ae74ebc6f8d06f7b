#include "platform/process.hpp"
#include "platform/result.hpp"

#include "platform/descriptor_posix.hpp"
#include "platform/error_text.hpp"
#include "platform/paths.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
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

result<int> wait_for(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return std::unexpected(last_os_error_text());
    }
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return status;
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
    result<int> wait() { return wait_for(std::exchange(pid_, 0)); }

  private:
    pid_t pid_;
};

// What the two children of a detached start share with the starting thread: they run in its
// memory (nothing of this process is copied) on stacks of their own, while it waits.
struct DetachedStart {
    const Command* command;
    sigset_t mask;        // the starting thread's, for the program
    char* program_stack;  // top of the program's stack
    int error;            // why the program could not be started; 0 once it runs
};

// The children never return, so nothing would clear what the address sanitizer marks on their
// stacks; they are left uninstrumented.
#define CASELOOM_CHILD_OF_DETACHED_START [[gnu::no_sanitize_address]]

// Runs as the program's child before its exec: in shared memory, with every signal blocked.
CASELOOM_CHILD_OF_DETACHED_START int exec_program(void* shared) {
    auto& start = *static_cast<DetachedStart*>(shared);
    // A handler of this process must never run here; an ignored signal stays ignored, as the
    // exec keeps it, but SIGPIPE, which only this process ignores, gets its default back.
    for (int signal = 1; signal < NSIG; ++signal) {
        struct sigaction action {};
        if (::sigaction(signal, nullptr, &action) != 0) continue;
        if (action.sa_handler == SIG_IGN && signal != SIGPIPE) continue;
        if (action.sa_handler == SIG_DFL) continue;
        action = {};
        action.sa_handler = SIG_DFL;
        ::sigaction(signal, &action, nullptr);
    }
    ::sigprocmask(SIG_SETMASK, &start.mask, nullptr);
    ::execve(start.command->path.c_str(), start.command->argv.data(), environ);
    start.error = errno;
    ::_exit(127);
}

// The child in between: starts the program and ends at once, so that the program becomes the
// system's child and nobody here waits for it. It resumes only once the program has been
// exec'd or has failed to be, so the outcome is known when it ends.
CASELOOM_CHILD_OF_DETACHED_START int start_program(void* shared) {
    auto& start = *static_cast<DetachedStart*>(shared);
    if (::clone(exec_program, start.program_stack, CLONE_VM | CLONE_VFORK | SIGCHLD, shared) < 0)
        start.error = errno;
    ::_exit(0);
}

// Two stacks for the children of a detached start, released when it is done.
class ChildStacks {
  public:
    explicit ChildStacks(std::size_t size)
        : size_(size),
          base_(::mmap(nullptr, 2 * size, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0)) {}
    ChildStacks(const ChildStacks&) = delete;
    ChildStacks& operator=(const ChildStacks&) = delete;
    ~ChildStacks() {
        if (base_ != MAP_FAILED) ::munmap(base_, 2 * size_);
    }
    bool valid() const { return base_ != MAP_FAILED; }
    // The stacks grow down: each child starts at the top of its half.
    char* top(int which) const { return static_cast<char*>(base_) + (which + 1) * size_; }

  private:
    std::size_t size_;
    void* base_;
};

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
        if (dir.empty()) dir = ".";
        std::string candidate = dir + "/" + name;
        if (is_executable_file(candidate)) return candidate;
        start = end + 1;
    }
    return std::unexpected("program not found");
}

result<void> spawn_detached(const std::string& program, const std::vector<std::string>& args) {
    auto command = command_for(program, args);
    if (!command) return std::unexpected(command.error());
    // Enough for the few calls the children make; the arguments stay in this process's memory.
    constexpr std::size_t stack_size = 64 * 1024;
    const ChildStacks stacks(stack_size);
    if (!stacks.valid()) return std::unexpected(last_os_error_text());

    DetachedStart start{&*command, {}, stacks.top(1), 0};
    // Blocked in both children until the program's own mask is set, so that no handler of this
    // process runs in them; restored here once they are done.
    sigset_t all;
    sigfillset(&all);
    ::pthread_sigmask(SIG_BLOCK, &all, &start.mask);
    const pid_t middle =
        ::clone(start_program, stacks.top(0), CLONE_VM | CLONE_VFORK | SIGCHLD, &start);
    const int clone_error = errno;
    ::pthread_sigmask(SIG_SETMASK, &start.mask, nullptr);
    if (middle < 0) return std::unexpected(os_error_text(clone_error));
    // Collects the child in between so it stays no zombie. With SIGCHLD ignored the system has
    // already done so and this fails; the outcome came from the children either way.
    int status = 0;
    while (::waitpid(middle, &status, 0) < 0 && errno == EINTR) {
    }
    if (start.error != 0) return std::unexpected(os_error_text(start.error));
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
    auto code = child.wait();
    if (!code) return std::unexpected(code.error());
    run.exit_code = *code;
    return run;
}

void end_process(int code) {
    std::fflush(nullptr);
    ::_exit(code);
}

}  // namespace caseloom::platform
