#pragma once
// A throw-away home for the tests of this program, set up before anything reads the environment:
// HOME, the XDG folders (with a desktop folder named in user-dirs.dirs), a session bus of its own
// (on which no file manager runs unless a test starts one), and a
// default application for web addresses and folders that records what it was asked to open.
#include <filesystem>
#include <string>

namespace caseloom::testing {

struct Sandbox {
    std::filesystem::path root;
    std::filesystem::path home() const { return root / "home"; }
    std::filesystem::path desktop() const { return home() / "My Desk"; }
    std::filesystem::path user_dirs() const { return root / "config" / "user-dirs.dirs"; }
    std::filesystem::path opened_log() const { return root / "opened.txt"; }
    // The lines the recording application got so far, waiting up to 10 s for `count` of them.
    std::string opened(std::size_t count) const;
};

const Sandbox& sandbox();
void make_sandbox();

}  // namespace caseloom::testing
