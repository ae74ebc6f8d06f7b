#include "platform/console.hpp"

#include <cstdio>

namespace caseloom::platform {
namespace {

void write_line(std::FILE* stream, std::string_view line) {
    // One lock around the whole line: other stdio writers (the harness's own lines too) see
    // either all of it or none of it, in the order written.
    flockfile(stream);
    std::fwrite(line.data(), 1, line.size(), stream);
    std::fputc('\n', stream);
    std::fflush(stream);
    funlockfile(stream);
}

}  // namespace

void write_stdout_line(std::string_view line) {
    write_line(stdout, line);
}
void write_stderr_line(std::string_view line) {
    write_line(stderr, line);
}

}  // namespace caseloom::platform
