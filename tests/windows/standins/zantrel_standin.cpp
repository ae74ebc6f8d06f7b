// Zantrel's stand-in as a Windows program: writes the console log named by its "g_logfile="
// argument, with the line naming the preferences folder it uses (ZANTREL_STANDIN_PREFS), and
// exits.
#include <windows.h>

#include <cwchar>
#include <string>

namespace {

std::string utf8(const wchar_t* wide) {
    std::string text(std::wcslen(wide) * 3 + 1, '\0');
    text.resize(::WideCharToMultiByte(CP_UTF8, 0, wide, -1, text.data(),
                                      static_cast<int>(text.size()), nullptr, nullptr));
    if (!text.empty()) text.pop_back();  // the terminator
    return text;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const std::wstring_view log_switch = L"g_logfile=";
    for (int i = 1; i < argc; ++i) {
        if (!std::wstring_view(argv[i]).starts_with(log_switch)) continue;
        wchar_t prefs[32768] = {};
        ::GetEnvironmentVariableW(L"ZANTREL_STANDIN_PREFS", prefs, 32768);
        const std::string log =
            "Zantrel (stand-in) starting\n  Console            : enabled\n"
            "  Prefs path             : file:///" +
            utf8(prefs) + "\nReady.\n";
        const HANDLE file = ::CreateFileW(argv[i] + log_switch.size(), GENERIC_WRITE, 0, nullptr,
                                          CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) return 1;
        DWORD written = 0;
        ::WriteFile(file, log.data(), static_cast<DWORD>(log.size()), &written, nullptr);
        ::CloseHandle(file);
    }
    return 0;
}
