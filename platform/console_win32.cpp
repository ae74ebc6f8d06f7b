#include "platform/console.hpp"

#include <fcntl.h>
#include <io.h>

#include <cstdio>

namespace caseloom::platform {
namespace {

void write_line(std::FILE* stream, std::string_view line) {
    // Binary mode: a line ends in "\n" alone, as it does on every other system.
    static const bool binary = [] {
        ::_setmode(::_fileno(stdout), _O_BINARY);
        ::_setmode(::_fileno(stderr), _O_BINARY);
        return true;
    }();
    (void)binary;
    // One lock around the whole line: other stdio writers (the harness's own lines too) see
    // either all of it or none of it, in the order written.
    ::_lock_file(stream);
    std::fwrite(line.data(), 1, line.size(), stream);
    std::fputc('\n', stream);
    std::fflush(stream);
    ::_unlock_file(stream);
}

}  // namespace

void write_stdout_line(std::string_view line) {
    write_line(stdout, line);
}
void write_stderr_line(std::string_view line) {
    write_line(stderr, line);
}

}  // namespace caseloom::platform
