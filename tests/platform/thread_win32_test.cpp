/*
 * Checks that run_on_thread names its thread, reserves the requested stack size and reports a
 * failed start as system error text.
 */
#include "platform/thread.hpp"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

namespace caseloom::platform {
namespace {

TEST(WindowsThread, RunsNamedWithTheStackReserved) {
    ULONG_PTR low = 0;
    ULONG_PTR high = 0;
    std::wstring name;
    const auto ran = run_on_thread("caseloom-test", 8u * 1024 * 1024, [&] {
        ::GetCurrentThreadStackLimits(&low, &high);
        using GetDescription = HRESULT(WINAPI*)(HANDLE, wchar_t**);
        // GetThreadDescription is looked up at run time. If it is absent, the name stays empty.
        const auto get = reinterpret_cast<GetDescription>(reinterpret_cast<void*>(
            ::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "GetThreadDescription")));
        wchar_t* description = nullptr;
        if (get != nullptr && SUCCEEDED(get(::GetCurrentThread(), &description))) {
            name = description;
            ::LocalFree(description);
        }
    });
    ASSERT_TRUE(ran.has_value()) << ran.error();
    // The stack limits span the whole reservation, 8 MiB here.
    EXPECT_EQ(high - low, 8u * 1024 * 1024);
    EXPECT_EQ(name, L"caseloom-test");
}

TEST(WindowsThread, AThreadThatCannotStartGivesTheSystemsError) {
    // A reservation of 2^62 bytes cannot be made, so the error must read as a system message with
    // an os error code.
    const auto ran = run_on_thread("caseloom-test", std::size_t(1) << 62, [] {});
    ASSERT_FALSE(ran.has_value());
    EXPECT_TRUE(ran.error().ends_with(")") && ran.error().find(" (os error ") != std::string::npos)
        << ran.error();
}

}  // namespace
}  // namespace caseloom::platform
