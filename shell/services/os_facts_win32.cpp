// The operating system's facts on Windows: the version as the kernel reports it (not the
// compatibility answer of GetVersionEx), the user's locale name and the DNS host name.
#include "shell/services/os_facts.hpp"

#include "platform/wide_win32.hpp"

#include <windows.h>

#include <string>

namespace caseloom::shell::services {
namespace {

std::string kernel_version() {
    using GetVersion = LONG(WINAPI*)(OSVERSIONINFOW*);
    const auto get = reinterpret_cast<GetVersion>(reinterpret_cast<void*>(
        ::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "RtlGetVersion")));
    OSVERSIONINFOW info{};
    info.dwOSVersionInfoSize = sizeof info;
    if (get == nullptr || get(&info) != 0) return "unknown";
    return std::to_string(info.dwMajorVersion) + "." + std::to_string(info.dwMinorVersion) + "." +
           std::to_string(info.dwBuildNumber);
}

}  // namespace

OsFacts read_os_facts() {
    return OsFacts{
        .eol = "\r\n",
        .os_type = "windows",
        .platform = "windows",
        .family = "windows",
        .version = kernel_version(),
        .arch = "x86_64",
        .exe_extension = "exe",
    };
}

std::optional<std::string> current_locale() {
    wchar_t name[LOCALE_NAME_MAX_LENGTH] = {};
    const int length = ::GetUserDefaultLocaleName(name, LOCALE_NAME_MAX_LENGTH);
    if (length <= 1) return std::nullopt;
    return platform::from_wide({name, static_cast<std::size_t>(length - 1)});
}

std::optional<std::string> host_name() {
    wchar_t name[256] = {};
    DWORD length = 256;
    if (!::GetComputerNameExW(ComputerNameDnsHostname, name, &length)) return std::nullopt;
    return platform::from_wide({name, length});
}

}  // namespace caseloom::shell::services
