// A stand-in that records how it was started: appends its command line, without its own name, as
// one UTF-8 line to the file CASELOOM_STANDIN_LOG names. The tests install it as the https
// handler and as explorer.exe, so the line is what the system or the program handed over.
#include <windows.h>

#include <string>

int wmain() {
    wchar_t log[32768] = {};
    if (::GetEnvironmentVariableW(L"CASELOOM_STANDIN_LOG", log, 32768) == 0) return 2;
    std::wstring_view line = ::GetCommandLineW();
    // The program's own name ends at its closing quote, or at the first blank when unquoted.
    std::size_t rest = line.starts_with(L'"') ? line.find(L'"', 1) : line.find(L' ');
    rest = rest == std::wstring_view::npos ? line.size() : rest + 1;
    while (rest < line.size() && line[rest] == L' ') ++rest;
    line.remove_prefix(rest);
    std::string text(::WideCharToMultiByte(CP_UTF8, 0, line.data(), static_cast<int>(line.size()),
                                           nullptr, 0, nullptr, nullptr),
                     '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, line.data(), static_cast<int>(line.size()), text.data(),
                          static_cast<int>(text.size()), nullptr, nullptr);
    text += '\n';
    const HANDLE file = ::CreateFileW(log, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 1;
    DWORD written = 0;
    ::WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    ::CloseHandle(file);
    return 0;
}
