/*
 * Writes a line and a line feed to stdout or stderr while holding a StreamLock on that stream for
 * the whole write and flush.
 */
#include "platform/console.hpp"

#include "platform/stream_lock.hpp"

#include <cstdio>

namespace caseloom::platform {
namespace {

void write_line(std::FILE* stream, std::string_view line) {
    const StreamLock lock(stream);
    std::fwrite(line.data(), 1, line.size(), stream);
    std::fputc('\n', stream);
    // Flushed while still locked, so the line leaves at once.
    std::fflush(stream);
}

}  // namespace

void write_stdout_line(std::string_view line) {
    write_line(stdout, line);
}
void write_stderr_line(std::string_view line) {
    write_line(stderr, line);
}

}  // namespace caseloom::platform
