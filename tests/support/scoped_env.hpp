#pragma once
// Test helper: sets or removes an environment variable and puts the old state back afterwards.
// On Windows it is the process's own environment block (what GetEnvironmentVariableW and the
// started programs see), names and values as UTF-8 text.
#include <cstdlib>
#include <optional>
#include <string>

#ifdef _WIN32
#include <windows.h>
#endif

namespace caseloom::testing {

class ScopedEnv {
  public:
    explicit ScopedEnv(std::string name) : name_(std::move(name)) { old_ = get(name_); }
    ScopedEnv(std::string name, const std::string& value) : ScopedEnv(std::move(name)) {
        set(value);
    }
    ~ScopedEnv() {
        if (old_)
            set(*old_);
        else
            unset();
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

#ifdef _WIN32
    void set(const std::string& value) const {
        ::SetEnvironmentVariableW(wide(name_).c_str(), wide(value).c_str());
    }
    void unset() const {
        ::SetEnvironmentVariableW(wide(name_).c_str(), nullptr);
    }
    // Sets UTF-16 that need not be text (an unpaired surrogate, say).
    void set_wide(const std::wstring& value) const {
        ::SetEnvironmentVariableW(wide(name_).c_str(), value.c_str());
    }

  private:
    static std::wstring wide(const std::string& text) {
        std::wstring out(text.size(), L'\0');
        out.resize(::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                         out.data(), static_cast<int>(out.size())));
        return out;
    }
    static std::optional<std::string> get(const std::string& name) {
        std::wstring value(32768, L'\0');
        ::SetLastError(ERROR_SUCCESS);
        value.resize(::GetEnvironmentVariableW(wide(name).c_str(), value.data(),
                                               static_cast<DWORD>(value.size())));
        if (value.empty() && ::GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
        std::string text(value.size() * 3, '\0');
        text.resize(::WideCharToMultiByte(CP_UTF8, 0, value.data(), static_cast<int>(value.size()),
                                          text.data(), static_cast<int>(text.size()), nullptr,
                                          nullptr));
        return text;
    }
#else
    void set(const std::string& value) const {
        ::setenv(name_.c_str(), value.c_str(), 1);
    }
    void unset() const {
        ::unsetenv(name_.c_str());
    }

  private:
    static std::optional<std::string> get(const std::string& name) {
        if (const char* old = std::getenv(name.c_str())) return old;
        return std::nullopt;
    }
#endif

    std::string name_;
    std::optional<std::string> old_;
};

}  // namespace caseloom::testing
