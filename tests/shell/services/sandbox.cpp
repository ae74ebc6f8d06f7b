/*
 * Builds the throw-away environment and supplies the test program's main, which makes it before
 * Google Test starts and removes the bus and folder afterwards. make_sandbox fills the single
 * Sandbox that sandbox() returns, and opened polls the log that the recording script appends to.
 */
#include "sandbox.hpp"

#include "fake_file_manager.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

namespace caseloom::testing {
namespace {

// Its root stays empty until make_sandbox runs.
Sandbox instance;

void write(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    // Creates missing parent folders first; each write replaces the whole file.
    std::ofstream(path) << text;
}

}  // namespace

const Sandbox& sandbox() {
    return instance;
}

void make_sandbox() {
    char pattern[] = "/tmp/caseloom-shell-test-XXXXXX";
    // mkdtemp replaces the XXXXXX in pattern with a unique name and creates that folder.
    instance.root = mkdtemp(pattern);
    const auto& root = instance.root;
    std::filesystem::create_directories(instance.desktop());
    setenv("HOME", instance.home().c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
    setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
    setenv("XDG_CACHE_HOME", (root / "cache").c_str(), 1);
    unsetenv("DISPLAY");
    start_private_session_bus();
    // The value uses $HOME, which now points at home(), so it resolves to desktop().
    write(instance.user_dirs(), "XDG_DESKTOP_DIR=\"$HOME/My Desk\"\n");

    const auto recorder = root / "record-open";
    // The script appends its first argument and a newline to opened_log, one line for each
    // opening.
    write(recorder,
          "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + instance.opened_log().string() + "'\n");
    std::filesystem::permissions(recorder, std::filesystem::perms::owner_all);
    // With this entry under XDG_DATA_HOME and the mimeapps.list under XDG_CONFIG_HOME, the
    // recorder becomes the default for https, mailto and folders; %u passes it the URL.
    write(root / "data" / "applications" / "caseloom-recorder.desktop",
          "[Desktop Entry]\nType=Application\nName=Recorder\nExec=" + recorder.string() +
              " %u\nMimeType=x-scheme-handler/https;x-scheme-handler/mailto;inode/directory;\n");
    write(root / "config" / "mimeapps.list",
          "[Default Applications]\nx-scheme-handler/https=caseloom-recorder.desktop\n"
          "x-scheme-handler/mailto=caseloom-recorder.desktop\n"
          "inode/directory=caseloom-recorder.desktop\n");
}

std::string Sandbox::opened(std::size_t count) const {
    std::string text;
    // Up to 100 reads, 100 ms apart (about 10 s); if fewer lines arrive, the text read last is
    // returned anyway.
    for (int i = 0; i < 100; ++i) {
        std::ifstream in(opened_log());
        text.assign(std::istreambuf_iterator<char>(in), {});
        if (static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) >= count) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return text;
}

}  // namespace caseloom::testing

int main(int argc, char** argv) {
    // The sandbox is made before InitGoogleTest, so the environment is set before any test reads
    // it.
    caseloom::testing::make_sandbox();
    testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    caseloom::testing::stop_private_session_bus();
    std::filesystem::remove_all(caseloom::testing::sandbox().root);
    return result;
}
