#pragma once
// Test helper: sets or removes an environment variable and puts the old state back afterwards.
#include <cstdlib>
#include <optional>
#include <string>

namespace caseloom::testing {

class ScopedEnv {
  public:
    explicit ScopedEnv(std::string name) : name_(std::move(name)) {
        if (const char* old = std::getenv(name_.c_str())) old_ = old;
    }
    ScopedEnv(std::string name, const std::string& value) : ScopedEnv(std::move(name)) {
        set(value);
    }
    ~ScopedEnv() {
        if (old_)
            ::setenv(name_.c_str(), old_->c_str(), 1);
        else
            ::unsetenv(name_.c_str());
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

    void set(const std::string& value) const { ::setenv(name_.c_str(), value.c_str(), 1); }
    void unset() const { ::unsetenv(name_.c_str()); }

  private:
    std::string name_;
    std::optional<std::string> old_;
};

}  // namespace caseloom::testing
