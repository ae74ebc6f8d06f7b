// A program that writes "<count> a" to standard output and "<count> b" to standard error in
// turns, a chunk at a time, then "x", NUL, "y" to standard output, and exits with <code>:
// output_standin <stdout bytes> <stderr bytes> <code>.
#include <windows.h>

#include <algorithm>
#include <cwchar>
#include <string>

namespace {

void write(HANDLE stream, std::string_view bytes) {
    DWORD written = 0;
    ::WriteFile(stream, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 4) return 2;
    unsigned long long out = std::wcstoull(argv[1], nullptr, 10);
    unsigned long long err = std::wcstoull(argv[2], nullptr, 10);
    const HANDLE out_stream = ::GetStdHandle(STD_OUTPUT_HANDLE);
    const HANDLE err_stream = ::GetStdHandle(STD_ERROR_HANDLE);
    const std::string a(65536, 'a');
    const std::string b(65536, 'b');
    while (out > 0 || err > 0) {
        const auto out_chunk = std::min<unsigned long long>(out, a.size());
        const auto err_chunk = std::min<unsigned long long>(err, b.size());
        write(out_stream, std::string_view(a).substr(0, out_chunk));
        write(err_stream, std::string_view(b).substr(0, err_chunk));
        out -= out_chunk;
        err -= err_chunk;
    }
    write(out_stream, std::string_view("x\0y", 3));
    return static_cast<int>(std::wcstol(argv[3], nullptr, 10));
}
