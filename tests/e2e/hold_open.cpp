// Preloaded into the real program by the end-to-end tests: an open of a file whose last
// component is $CASELOOM_HOLD_NAME waits until the file $CASELOOM_HOLD_RELEASE exists. It holds a
// collection in its copy for as long as a test looks at the busy window, without changing the
// program or the files it copies.
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdlib>
#include <cstring>

namespace {

bool names_held_file(const char* path) {
    const char* held = std::getenv("CASELOOM_HOLD_NAME");
    if (!held || !path) return false;
    const char* slash = std::strrchr(path, '/');
    return std::strcmp(slash ? slash + 1 : path, held) == 0;
}

void wait_for_release(const char* path) {
    const char* release = std::getenv("CASELOOM_HOLD_RELEASE");
    if (!release || !names_held_file(path)) return;
    while (::access(release, F_OK) != 0) ::usleep(20'000);
}

mode_t mode_argument(int flags, va_list arguments) {
    return (flags & (O_CREAT | O_TMPFILE)) ? va_arg(arguments, mode_t) : 0;
}

}  // namespace

extern "C" int open(const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = mode_argument(flags, arguments);
    va_end(arguments);
    wait_for_release(path);
    static const auto next =
        reinterpret_cast<int (*)(const char*, int, ...)>(dlsym(RTLD_NEXT, "open"));
    return next(path, flags, mode);
}

extern "C" int openat(int folder, const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = mode_argument(flags, arguments);
    va_end(arguments);
    wait_for_release(path);
    static const auto next =
        reinterpret_cast<int (*)(int, const char*, int, ...)>(dlsym(RTLD_NEXT, "openat"));
    return next(folder, path, flags, mode);
}
