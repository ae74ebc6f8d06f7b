#include "platform/thread.hpp"

#include "platform/error_text.hpp"
#include "platform/handle_win32.hpp"
#include "platform/wide_win32.hpp"

#include <windows.h>

namespace caseloom::platform {
namespace {

struct Job {
    const char* name;
    std::move_only_function<void()> body;
};

// Thread names came with Windows 10; the toolchain's headers do not declare the call.
void name_thread(const char* name) {
    using SetDescription = HRESULT(WINAPI*)(HANDLE, const wchar_t*);
    const auto set = reinterpret_cast<SetDescription>(reinterpret_cast<void*>(
        ::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "SetThreadDescription")));
    if (set != nullptr) set(::GetCurrentThread(), to_wide(name).c_str());
}

DWORD WINAPI thread_main(void* data) {
    auto* job = static_cast<Job*>(data);
    name_thread(job->name);
    job->body();
    return 0;
}

}  // namespace

result<void> run_on_thread(const char* name, std::size_t stack_bytes,
                           std::move_only_function<void()> body) {
    Job job{name, std::move(body)};
    // The size is the stack's reservation, not what is committed at the start.
    const KernelHandle thread(::CreateThread(nullptr, stack_bytes, thread_main, &job,
                                             STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr));
    if (!thread) return std::unexpected(last_os_error_text());
    ::WaitForSingleObject(thread.get(), INFINITE);
    return {};
}

}  // namespace caseloom::platform
