#pragma once
// Test helper: runs a check in a child process whose resource `limit` is lowered, so the limit
// binds the code under test and nothing else of the test.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace caseloom::testing {

// Whether `body` returned true in a child with `resource` limited to `limit`. A file that would
// grow beyond RLIMIT_FSIZE fails to be written there instead of ending the child.
template <class Body>
bool true_in_child_limited(int resource, rlim_t limit, Body body) {
    const pid_t child = ::fork();
    if (child < 0) return false;
    if (child == 0) {
        const rlimit lowered{limit, limit};
        ::signal(SIGXFSZ, SIG_IGN);
        ::setrlimit(resource, &lowered);
        ::_exit(body() ? 0 : 1);
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace caseloom::testing
