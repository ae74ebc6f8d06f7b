// A helper of the process tests: writes each argument it was given as the C runtime parsed it,
// UTF-8, each ended by a line feed, and exits with the number of arguments.
#include <windows.h>

#include <cstdio>
#include <string>

int wmain(int argc, wchar_t** argv) {
    for (int i = 1; i < argc; ++i) {
        std::string text(std::wcslen(argv[i]) * 3, '\0');
        text.resize(::WideCharToMultiByte(CP_UTF8, 0, argv[i], -1, text.data(),
                                          static_cast<int>(text.size()) + 1, nullptr, nullptr));
        if (!text.empty()) text.pop_back();  // the terminator
        text += '\n';
        DWORD written = 0;
        ::WriteFile(::GetStdHandle(STD_OUTPUT_HANDLE), text.data(), static_cast<DWORD>(text.size()),
                    &written, nullptr);
    }
    return argc - 1;
}
