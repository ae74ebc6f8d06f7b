#pragma once
// Test helper: runs with another working folder and goes back to the old one afterwards.
#include <filesystem>

namespace caseloom::testing {

class ScopedCwd {
  public:
    explicit ScopedCwd(const std::filesystem::path& folder)
        : old_(std::filesystem::current_path()) {
        std::filesystem::current_path(folder);
    }
    ~ScopedCwd() { std::filesystem::current_path(old_); }
    ScopedCwd(const ScopedCwd&) = delete;
    ScopedCwd& operator=(const ScopedCwd&) = delete;

  private:
    std::filesystem::path old_;
};

}  // namespace caseloom::testing
