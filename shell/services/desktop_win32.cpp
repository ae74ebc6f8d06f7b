#include "shell/services/desktop.hpp"

#include "platform/error_text.hpp"
#include "platform/handle_win32.hpp"
#include "platform/process.hpp"
#include "platform/wide_win32.hpp"

#include <windows.h>

#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>

#include <string>

namespace caseloom::shell::services {
namespace {

// The shell's calls want COM on the calling thread; each call here runs on a task thread of its
// own, so it is set up and taken down around the call.
class ComScope {
  public:
    ComScope()
        : initialised_(SUCCEEDED(
              ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE))) {}
    ~ComScope() {
        if (initialised_) ::CoUninitialize();
    }
    ComScope(const ComScope&) = delete;
    ComScope& operator=(const ComScope&) = delete;

  private:
    bool initialised_;
};

// A scheme of two letters or more (a letter, then letters, digits, "+", "-" or "."): "C:\…" and
// plain paths are paths.
bool has_scheme(std::wstring_view target) {
    const std::size_t colon = target.find(L':');
    if (colon == std::wstring_view::npos || colon < 2) return false;
    for (std::size_t i = 0; i < colon; ++i) {
        const wchar_t c = target[i];
        if ((c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z')) continue;
        if (i > 0 && ((c >= L'0' && c <= L'9') || c == L'+' || c == L'-' || c == L'.')) continue;
        return false;
    }
    return true;
}

// A URL goes to its handler as "%1" within quotes on the handler's command line: a quote of its
// own would end that argument, so it goes as its percent escape, as browsers send it.
std::wstring as_handed_over(std::wstring target) {
    if (!has_scheme(target)) return target;
    std::wstring escaped;
    for (const wchar_t c : target) escaped += c == L'"' ? std::wstring(L"%22") : std::wstring(1, c);
    return escaped;
}

result<std::wstring> full_path(const std::wstring& path) {
    std::wstring full(::GetFullPathNameW(path.c_str(), 0, nullptr, nullptr), L'\0');
    if (full.empty()) return std::unexpected(platform::last_os_error_text());
    full.resize(
        ::GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr));
    // "…\folder\" names the folder itself; a drive's root keeps its separator.
    while (full.size() > 3 && (full.back() == L'\\' || full.back() == L'/')) full.pop_back();
    return full;
}

bool shown_by_the_shell(const std::wstring& path) {
    const ComScope com;
    PIDLIST_ABSOLUTE item = nullptr;
    if (FAILED(::SHParseDisplayName(path.c_str(), nullptr, &item, 0, nullptr))) return false;
    const bool shown = SUCCEEDED(::SHOpenFolderAndSelectItems(item, 0, nullptr, 0));
    ::CoTaskMemFree(item);
    return shown;
}

// explorer.exe reads its own command line, not as the C runtime does: "/select," and the path
// in quotes, which no Windows path holds (the path exists: it was checked).
result<void> select_in_explorer(const std::wstring& path) {
    auto explorer = platform::find_program("explorer.exe");
    if (!explorer) return std::unexpected(explorer.error());
    const std::wstring program = platform::to_wide(*explorer);
    std::wstring line = L"\"" + program + L"\" /select,\"" + path + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    if (!::CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                          nullptr, &startup, &started))
        return std::unexpected(platform::last_os_error_text());
    const auto process = platform::owned<platform::KernelHandle>(started.hProcess);
    const auto thread = platform::owned<platform::KernelHandle>(started.hThread);
    return {};
}

}  // namespace

result<void> open_with_default_app(const std::string& target) {
    const ComScope com;
    const std::wstring file = as_handed_over(platform::to_wide(target));
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    // Done before this returns (the task's thread ends then), and errors as answers, not boxes.
    info.fMask = SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
    info.lpFile = file.c_str();
    info.nShow = SW_SHOWNORMAL;
    if (!::ShellExecuteExW(&info)) return std::unexpected(platform::last_os_error_text());
    return {};
}

result<void> reveal_in_file_manager(const std::string& path) {
    const auto failed = [&path](const std::string& why) -> result<void> {
        return std::unexpected("Failed to reveal " + path + ": " + why);
    };
    auto full = full_path(platform::to_wide(path));
    if (!full) return failed(full.error());
    if (::GetFileAttributesW(full->c_str()) == INVALID_FILE_ATTRIBUTES)
        return failed(platform::last_os_error_text());
    if (shown_by_the_shell(*full)) return {};
    auto selected = select_in_explorer(*full);
    if (!selected) return failed(selected.error());
    return {};
}

}  // namespace caseloom::shell::services
