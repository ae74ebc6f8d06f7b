/*
 * Splits the process's UTF-16 command line into arguments again and converts each to UTF-8; the
 * argc and argv given are ignored.
 */
#include "platform/arguments.hpp"

#include "platform/handle.hpp"
#include "platform/wide_win32.hpp"

#include <windows.h>

#include <shellapi.h>

namespace caseloom::platform {
namespace {

void free_arguments(wchar_t** arguments) {
    ::LocalFree(arguments);
}

}  // namespace

std::vector<std::string> program_arguments(int /*argc*/, char** /*argv*/) {
    int count = 0;
    // When splitting fails the handle is empty, so no argument is returned.
    const Handle<wchar_t**, free_arguments> wide(::CommandLineToArgvW(::GetCommandLineW(), &count));
    std::vector<std::string> arguments;
    for (int i = 0; wide && i < count; ++i) arguments.push_back(from_wide(wide.get()[i]));
    return arguments;
}

}  // namespace caseloom::platform
