/*
 * Relaunches the running program from its own executable with the arguments this process got, then
 * ends this process whether the launch worked or not.
 */
#include "shell/gtk/restart.hpp"

#include "platform/process.hpp"

#include <glib.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace caseloom::shell::gtk {

void restart_process() {
    std::ifstream file("/proc/self/cmdline", std::ios::binary);
    const std::string cmdline{std::istreambuf_iterator<char>(file), {}};
    std::vector<std::string> args;
    // Arguments are separated by NULs: "app\0--x\0" gives "app" and "--x", and the trailing NUL
    // adds no empty argument.
    for (std::size_t start = 0; start < cmdline.size();) {
        const auto end = cmdline.find('\0', start);
        args.push_back(cmdline.substr(start, end - start));
        start = end == std::string::npos ? cmdline.size() : end + 1;
    }
    // This very program file, whatever name argv[0] gives it.
    std::string program = "/proc/self/exe";
    std::vector<char*> argv{program.data()};
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    GError* error = nullptr;
    // With G_SPAWN_FILE_AND_ARGV_ZERO, the first entry is the file to run and the rest is the full
    // argv, so the new process keeps the old argv[0].
    if (!g_spawn_async(nullptr, argv.data(), nullptr, G_SPAWN_FILE_AND_ARGV_ZERO, nullptr, nullptr,
                       nullptr, &error)) {
        std::fprintf(stderr, "caseloom: could not restart: %s\n", error ? error->message : "?");
        g_clear_error(&error);
    }
    platform::end_process(0);
}

}  // namespace caseloom::shell::gtk
