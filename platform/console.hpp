#pragma once
// Lines on the process's standard output and error. Each line goes out whole and at once, so
// lines of threads that write at the same time never mix; a stream that is missing or broken
// loses the line and nothing else happens.
#include <string_view>

namespace caseloom::platform {

// Writes `line` and a line feed to standard output, then flushes.
void write_stdout_line(std::string_view line);

// Writes `line` and a line feed to standard error, then flushes.
void write_stderr_line(std::string_view line);

}  // namespace caseloom::platform
