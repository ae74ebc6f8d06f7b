#pragma once
// Test helper: a fresh folder under the system's temporary folder, removed with everything in it
// at the end, with short ways to build files, folders and links inside it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace caseloom::testing {

class TempTree {
  public:
    TempTree() {
#ifdef _WIN32
        // A name no other test process takes: created, not found.
        std::random_device random;
        for (;;) {
            root_ = std::filesystem::temp_directory_path() /
                    ("caseloom-" + std::to_string(random()) + std::to_string(random()));
            if (std::filesystem::create_directory(root_)) break;
        }
#else
        std::string pattern = (std::filesystem::temp_directory_path() / "caseloom-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed";
        root_ = pattern;
#endif
    }
    ~TempTree() {
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    TempTree(const TempTree&) = delete;
    TempTree& operator=(const TempTree&) = delete;

    const std::filesystem::path& root() const {
        return root_;
    }
    // `relative` inside the tree, as text (tests compare answers with these).
    std::string at(const std::string& relative) const {
        return (root_ / relative).string();
    }

    // Creates the folder and its parents; returns its path.
    std::string dir(const std::string& relative) const {
        std::filesystem::create_directories(root_ / relative);
        return at(relative);
    }
    // Creates the file (and its parents) holding `content`; returns its path.
    std::string file(const std::string& relative, const std::string& content = {}) const {
        const auto path = root_ / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << content;
        return at(relative);
    }
    // Creates a symbolic link at `relative` pointing at `target` (which need not exist).
    std::string link(const std::string& target, const std::string& relative) const {
        const auto path = root_ / relative;
        std::filesystem::create_directories(path.parent_path());
        std::filesystem::create_symlink(target, path);
        return at(relative);
    }

  private:
    std::filesystem::path root_;
};

}  // namespace caseloom::testing
