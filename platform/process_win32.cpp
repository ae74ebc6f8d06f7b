#include "platform/process.hpp"

#include "platform/error_text.hpp"
#include "platform/handle_win32.hpp"
#include "platform/paths.hpp"
#include "platform/wide_win32.hpp"

#include <windows.h>

#include <filesystem>

#include <cstdio>

#include <algorithm>
#include <array>
#include <atomic>
#include <memory>
#include <thread>
#include <utility>

namespace caseloom::platform {
namespace {

namespace fs = std::filesystem;

using AttributeList = std::unique_ptr<std::byte[]>;

bool is_file(const fs::path& path) {
    const DWORD attributes = ::GetFileAttributesW(long_form(path.native()).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

std::wstring folder_of(DWORD (*query)(wchar_t*, UINT)) {
    std::wstring folder(MAX_PATH, L'\0');
    folder.resize(query(folder.data(), MAX_PATH));
    return folder;
}

std::wstring system_folder() {
    return folder_of(
        [](wchar_t* buffer, UINT size) -> DWORD { return ::GetSystemDirectoryW(buffer, size); });
}

std::wstring windows_folder() {
    return folder_of(
        [](wchar_t* buffer, UINT size) -> DWORD { return ::GetWindowsDirectoryW(buffer, size); });
}

std::wstring program_folder() {
    std::wstring path(32768, L'\0');
    path.resize(::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size())));
    return fs::path(path).parent_path().native();
}

// The folders that CreateProcessW searches for a bare name, in its order: this program's
// folder, the working folder, the system folder, the Windows folder, then PATH.
std::vector<fs::path> search_folders() {
    std::vector<fs::path> folders{program_folder(), fs::current_path(), system_folder(),
                                  windows_folder()};
    std::wstring path(32768, L'\0');
    path.resize(::GetEnvironmentVariableW(L"PATH", path.data(), static_cast<DWORD>(path.size())));
    for (std::size_t start = 0; start <= path.size();) {
        std::size_t end = path.find(L';', start);
        if (end == std::wstring::npos) end = path.size();
        if (end > start) folders.emplace_back(path.substr(start, end - start));
        start = end + 1;
    }
    return folders;
}

// One argument as the C runtime's parser reads it back: quoted when empty or holding blanks
// or quotes; a quote and the backslashes before it, and backslashes before the closing quote,
// escaped.
void append_argument(std::wstring& line, std::wstring_view arg) {
    const bool quote = arg.empty() || arg.find_first_of(L" \t\n\v\"") != std::wstring_view::npos;
    if (!quote) {
        line += arg;
        return;
    }
    line += L'"';
    std::size_t backslashes = 0;
    for (const wchar_t c : arg) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        if (c == L'"')
            line.append(backslashes * 2 + 1, L'\\');
        else
            line.append(backslashes, L'\\');
        backslashes = 0;
        line += c;
    }
    line.append(backslashes * 2, L'\\');
    line += L'"';
}

// The inherited handles, each once, for the child's standard streams.
struct StandardStreams {
    HANDLE input;
    HANDLE output;
    HANDLE error;
};

StandardStreams inherited_streams() {
    return {::GetStdHandle(STD_INPUT_HANDLE), ::GetStdHandle(STD_OUTPUT_HANDLE),
            ::GetStdHandle(STD_ERROR_HANDLE)};
}

// Starts `program` with `streams` as its standard streams. Only those handles are inherited,
// so a child never holds another start's pipe open.
result<KernelHandle> start(const std::string& program, const std::vector<std::string>& args,
                           StandardStreams streams, const std::string& working_folder = {}) {
    auto resolved = find_program(program);
    if (!resolved) return std::unexpected(resolved.error());

    std::wstring line;
    append_argument(line, to_wide(program));
    for (const auto& arg : args) {
        line += L' ';
        append_argument(line, to_wide(arg));
    }

    std::vector<HANDLE> inherited;
    for (HANDLE handle : {streams.input, streams.output, streams.error}) {
        if (handle == nullptr || handle == INVALID_HANDLE_VALUE) continue;
        if (std::ranges::find(inherited, handle) != inherited.end()) continue;
        ::SetHandleInformation(handle, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
        inherited.push_back(handle);
    }
    SIZE_T list_size = 0;
    ::InitializeProcThreadAttributeList(nullptr, 1, 0, &list_size);
    AttributeList storage(new std::byte[list_size]);
    auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage.get());
    if (!::InitializeProcThreadAttributeList(list, 1, 0, &list_size))
        return std::unexpected(last_os_error_text());
    const std::unique_ptr<std::remove_pointer_t<LPPROC_THREAD_ATTRIBUTE_LIST>,
                          decltype(&::DeleteProcThreadAttributeList)>
        list_owner(list, &::DeleteProcThreadAttributeList);
    if (!inherited.empty() &&
        !::UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherited.data(),
                                     inherited.size() * sizeof(HANDLE), nullptr, nullptr))
        return std::unexpected(last_os_error_text());

    STARTUPINFOEXW startup{};
    startup.StartupInfo.cb = sizeof startup;
    startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    startup.StartupInfo.hStdInput = streams.input;
    startup.StartupInfo.hStdOutput = streams.output;
    startup.StartupInfo.hStdError = streams.error;
    startup.lpAttributeList = list;
    PROCESS_INFORMATION info{};
    if (!::CreateProcessW(to_wide(*resolved).c_str(), line.data(), nullptr, nullptr,
                          !inherited.empty(),
                          EXTENDED_STARTUPINFO_PRESENT | CREATE_UNICODE_ENVIRONMENT, nullptr,
                          working_folder.empty() ? nullptr : to_wide(working_folder).c_str(),
                          &startup.StartupInfo, &info))
        return std::unexpected(last_os_error_text());
    ::CloseHandle(info.hThread);
    return KernelHandle(info.hProcess);
}

result<int> wait_for(const KernelHandle& process) {
    if (::WaitForSingleObject(process.get(), INFINITE) == WAIT_FAILED)
        return std::unexpected(last_os_error_text());
    DWORD code = 0;
    if (!::GetExitCodeProcess(process.get(), &code)) return std::unexpected(last_os_error_text());
    return static_cast<int>(code);
}

// A pipe whose write end the child inherits.
result<std::pair<KernelHandle, KernelHandle>> make_pipe() {
    HANDLE read = nullptr;
    HANDLE write = nullptr;
    if (!::CreatePipe(&read, &write, nullptr, 0)) return std::unexpected(last_os_error_text());
    return std::pair{KernelHandle(read), KernelHandle(write)};
}

// What the two readers of one captured run share: the bytes both have kept, against the bound.
struct OutputBound {
    std::optional<std::size_t> bound;
    HANDLE process;
    std::atomic<std::size_t> kept{0};
    std::atomic<bool> cut_off{false};
};

std::string read_all(const KernelHandle& pipe, OutputBound& output) {
    std::string bytes;
    std::array<char, 65536> buffer{};
    DWORD n = 0;
    while (::ReadFile(pipe.get(), buffer.data(), buffer.size(), &n, nullptr) && n > 0) {
        if (output.bound && output.kept.fetch_add(n) + n > *output.bound) {
            // It would write on for ever, or to nobody.
            if (!output.cut_off.exchange(true)) ::TerminateProcess(output.process, 1);
            break;
        }
        bytes.append(buffer.data(), n);
    }
    return bytes;
}

}  // namespace

result<std::string> find_program(const std::string& name) {
    if (names_no_file(name)) return std::unexpected(os_error_text(ERROR_INVALID_PARAMETER));
    if (name.empty()) return std::unexpected("program not found");
    fs::path program(to_wide(name));
    // As CreateProcessW does: ".exe" when the name has no extension.
    if (!program.has_extension()) program += L".exe";
    if (name.find_first_of("\\/") != std::string::npos) return from_wide(program.native());
    for (const auto& folder : search_folders())
        if (const fs::path candidate = folder / program; is_file(candidate))
            return from_wide(candidate.native());
    return std::unexpected("program not found");
}

result<void> spawn_detached(const std::string& program, const std::vector<std::string>& args) {
    // Released at once: closing the process handle leaves nothing behind.
    auto started = start(program, args, inherited_streams());
    if (!started) return std::unexpected(started.error());
    return {};
}

result<int> run_and_wait(const std::string& program, const std::vector<std::string>& args) {
    auto started = start(program, args, inherited_streams());
    if (!started) return std::unexpected(started.error());
    return wait_for(*started);
}

result<CapturedRun> run_captured(const std::string& program, const std::vector<std::string>& args,
                                 const RunOptions& options) {
    auto out_pipe = make_pipe();
    if (!out_pipe) return std::unexpected(out_pipe.error());
    auto err_pipe = make_pipe();
    if (!err_pipe) return std::unexpected(err_pipe.error());
    // A captured run gets no input: the tool must not read what the program's caller types.
    const auto no_input =
        owned<KernelHandle>(::CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                          nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!no_input) return std::unexpected(last_os_error_text());

    auto started =
        start(program, args, {no_input.get(), out_pipe->second.get(), err_pipe->second.get()},
              options.working_folder);
    out_pipe->second.reset();
    err_pipe->second.reset();
    if (!started) return std::unexpected(started.error());

    CapturedRun run{0, {}, {}};
    OutputBound output{options.output_bound, started->get()};
    // Both pipes drain at once, so a child that fills one while we wait on the other goes on.
    std::thread error_reader([&] { run.err = read_all(err_pipe->first, output); });
    run.out = read_all(out_pipe->first, output);
    error_reader.join();
    auto code = wait_for(*started);
    if (!code) return std::unexpected(code.error());
    run.exit_code = *code;
    run.cut_off = output.cut_off;
    return run;
}

void end_process(int code) {
    std::fflush(nullptr);
    // At once, as the process's last act: no exit handlers, no waiting for other threads.
    ::TerminateProcess(::GetCurrentProcess(), static_cast<UINT>(code));
    ::ExitProcess(static_cast<UINT>(code));
}

}  // namespace caseloom::platform
