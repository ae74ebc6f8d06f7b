// The System Information tool's stand-in as a Windows program: writes a small report to the file
// named after "/nfo" or "/report" and exits.
#include <windows.h>

#include <cwchar>
#include <string>

int wmain(int argc, wchar_t** argv) {
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::wcscmp(argv[i], L"/nfo") != 0 && std::wcscmp(argv[i], L"/report") != 0) continue;
        const HANDLE report = ::CreateFileW(argv[i + 1], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                            FILE_ATTRIBUTE_NORMAL, nullptr);
        if (report == INVALID_HANDLE_VALUE) return 1;
        const std::string text = "System Information report (stand-in)\r\nOS Name\tWindows\r\n";
        DWORD written = 0;
        ::WriteFile(report, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
        ::CloseHandle(report);
    }
    return 0;
}
