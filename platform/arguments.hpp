#pragma once
// The program's own command-line arguments as text: UTF-8 (on Linux the bytes as given).
#include <string>
#include <vector>

namespace caseloom::platform {

// The arguments `main` received, the program's name first. On Windows they are read from the
// process's UTF-16 command line, not from `argv`, which holds them in the ANSI code page.
std::vector<std::string> program_arguments(int argc, char** argv);

}  // namespace caseloom::platform
