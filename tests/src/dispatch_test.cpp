/*
 * Drives `dispatch_command` in two ways. Through the shell router, each call gets a fresh
 * two-worker runtime, and its answer is read after the runtime joins. It is also called directly,
 * to show what an unknown name costs. The expected texts fix exact rejection messages for unknown
 * names, a plugin name, and argument decoding of `collect_data_and_launch_app`. The global
 * `operator new` and `delete` forms are replaced so that allocations are tallied on a thread while
 * its `counting` flag is set.
 */
#include "src/dispatch.hpp"

#include "shell/json_text.hpp"
#include "shell/routing.hpp"
#include "tests/support/test_calls.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <cstdlib>
#include <new>

// Counts allocations on this thread while armed, to show that unknown names cost none.
namespace {
// Thread-local, so allocations on runtime worker threads are never counted, only those on the
// thread that set the flag.
thread_local bool counting = false;
thread_local int allocations = 0;
}  // namespace

// Every plain form is replaced together, so each allocation meets its own deallocation.
namespace {
void* counted_malloc(std::size_t size) noexcept {
    if (counting) ++allocations;
    // `malloc(0)` may return null, which would make a zero-size `new` throw; asking for 1 byte
    // avoids that.
    return std::malloc(size == 0 ? 1 : size);
}
void* counted_or_throw(std::size_t size) {
    // Plain `new` must throw `bad_alloc` on failure, never return null.
    if (void* p = counted_malloc(size)) return p;
    throw std::bad_alloc();
}
}  // namespace

void* operator new(std::size_t size) {
    return counted_or_throw(size);
}
void* operator new[](std::size_t size) {
    return counted_or_throw(size);
}
// The nothrow forms pass a null from `malloc` straight back, as they must.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return counted_malloc(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return counted_malloc(size);
}
// Every replaced `new` gets its memory from `malloc`, so each `delete` form, sized and nothrow
// included, frees with `free` to keep the pair matched.
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}

namespace caseloom {
namespace {

using nlohmann::json;
using shell::Answer;
using testing::TestCall;

// No plugin call is allowed and none is handled, so a plugin name stops at the ACL refusal instead
// of reaching `dispatch_command`.
const shell::Routes routes{
    .command_handler = [](shell::Call& call) { return dispatch_command(call); },
    .is_allowed = [](const shell::Call&) { return false; },
    .plugin_handler = [](shell::Call&) { return false; },
};

Answer route(std::string name, shell::Payload payload = json::object()) {
    // A fresh runtime for each call. `join` waits for any work the handler spawned, so the answer
    // exists before it is read.
    shell::Runtime runtime(2);
    TestCall test;
    shell::route_call(test.make(std::move(name), std::move(payload), runtime), routes);
    runtime.join();
    // `value()` throws if the call was never answered, which fails the test.
    return test.answer().value();
}

void expect_reject(const Answer& answer, std::string_view text) {
    EXPECT_EQ(answer.kind, Answer::Kind::reject);
    // A rejection carries its message as a JSON string, so the expected text is quoted before
    // comparing.
    EXPECT_EQ(answer.json_text, caseloom::shell::json::quote(text));
}

TEST(Dispatch, UnknownNamesAreNotFoundExactlyAsCalled) {
    // Each name differs from a real command by case, a trailing blank, a missing or extra letter,
    // or by being empty. "xplugin:" is not the plugin prefix, so that name reaches the handler and
    // is reported as not found.
    for (const char* name :
         {"Get_os_username", "get_os_username ", "", "get_os_usernam", "xplugin:event|listen",
          "scan_ztl_installationz", "a_name_that_is_longer_than_any_command"})
        expect_reject(route(name), std::string("Command ") + name + " not found");
}

TEST(Dispatch, PluginNamesNeverReachTheHandler) {
    expect_reject(route("plugin:event|listen"), "Command plugin:event|listen not allowed by ACL");
}

// Calls the dispatcher directly so that only its own work runs on this thread.
TEST(Dispatch, UnknownNameAllocatesNothingAndLeavesTheCallUntouched) {
    shell::Runtime runtime(1);
    TestCall test;
    shell::Call call = test.make("get_os_usernamE", json::object(), runtime);
    // Reset before arming, so earlier allocations are not counted.
    allocations = 0;
    counting = true;
    const bool handled = dispatch_command(call);
    // Disarmed before the EXPECT macros, which may allocate while reporting.
    counting = false;
    EXPECT_FALSE(handled);
    EXPECT_EQ(allocations, 0);
    // A `false` result hands the call back to the router, so it must still be unanswered and keep
    // its name as given.
    EXPECT_FALSE(call.answered());
    EXPECT_EQ(call.name(), "get_os_usernamE");
}

TEST(Dispatch, ImmediateCommandsIgnoreTheirArguments) {
    const Answer plain = route("get_home_dir_path");
    // A JSON object, JSON null and a bytes payload must all give the same answer as the default
    // empty object.
    for (shell::Payload payload : {shell::Payload(json{{"x", 1}}), shell::Payload(json()),
                                   shell::Payload(shell::Bytes{1, 2, 3})}) {
        const Answer other = route("get_home_dir_path", payload);
        EXPECT_EQ(other.kind, plain.kind);
        EXPECT_EQ(other.json_text, plain.json_text);
    }
}

// Every field is present and well-typed, so in the cases that use it, decoding fails only on
// `targetPath` or on a changed field.
const json valid_installation = {{"version", "2024"},
                                 {"executable_path", "/nowhere/Zantrel.exe"},
                                 {"app_data_path", ""},
                                 {"launch_type", "ZTL"}};

struct ArgCase {
    const char* name;
    shell::Payload payload;
    const char* error;
};

TEST(Dispatch, CollectArgumentsAreDecodedInOrderWithTheShellsReasons) {
    const std::string prefix_i =
        "invalid args `installation` for command `collect_data_and_launch_app`: ";
    const std::string prefix_t =
        "invalid args `targetPath` for command `collect_data_and_launch_app`: ";
    // `installation` is decoded first. An array and an empty object both count as a missing key,
    // while a bytes payload gets its own message.
    const ArgCase cases[] = {
        {"nothing", json::object(),
         "command collect_data_and_launch_app missing required key installation"},
        {"not_an_object", json::array({1}),
         "command collect_data_and_launch_app missing required key installation"},
        {"bytes", shell::Bytes{7},
         "command collect_data_and_launch_app expected a value for key installation but the IPC "
         "call used a bytes payload"},
        {"string_installation", json{{"installation", "x"}, {"targetPath", "/t"}},
         "invalid type: string \"x\", expected struct ZtlInstallation"},
        {"no_launch_type",
         json{{"installation",
               {{"version", "a"}, {"executable_path", "b"}, {"app_data_path", "c"}}}},
         "missing field `launch_type`"},
    };
    for (const auto& c : cases)
        expect_reject(route("collect_data_and_launch_app", c.payload), prefix_i + c.error);

    // With `installation` valid, each case names the JSON type of `targetPath` as the decoder
    // calls it. The extra `appHandle` key does not take the place of the missing one.
    const ArgCase target_cases[] = {
        {"missing", json{{"installation", valid_installation}, {"appHandle", 1}},
         "command collect_data_and_launch_app missing required key targetPath"},
        {"integer", json{{"installation", valid_installation}, {"targetPath", 5}},
         "invalid type: integer `5`, expected a string"},
        {"null", json{{"installation", valid_installation}, {"targetPath", nullptr}},
         "invalid type: null, expected a string"},
        {"boolean", json{{"installation", valid_installation}, {"targetPath", true}},
         "invalid type: boolean `true`, expected a string"},
        {"sequence", json{{"installation", valid_installation}, {"targetPath", json::array()}},
         "invalid type: sequence, expected a string"},
        {"map", json{{"installation", valid_installation}, {"targetPath", json::object()}},
         "invalid type: map, expected a string"},
    };
    for (const auto& c : target_cases)
        expect_reject(route("collect_data_and_launch_app", c.payload), prefix_t + c.error);
}

// A version is only part of longer names in the support folder: only what would lead out of it,
// a separator of this system or U+0000, is refused.
TEST(Dispatch, AVersionThatWouldLeadOutOfTheSupportFolderIsAnArgumentError) {
    const std::string prefix =
        "invalid args `installation` for command `collect_data_and_launch_app`: invalid value: ";
    // The NUL is appended to a `std::string` because a string literal would end at it. The refused
    // values contain '/', a lone "/", or U+0000.
    std::vector<std::string> refused{"x/../../../ESCAPED", "/", std::string("2025") + '\0',
                                     std::string("2025") + '\0' + "/x"};
    std::vector<std::string> accepted{".", "..", "...2025.1 (beta)", ""};
#ifdef _WIN32
    // A backslash is a separator only on Windows, so these are refused there and accepted
    // elsewhere.
    refused.push_back("a\\b");
    refused.push_back("..\\..");
#else
    accepted.push_back("a\\b");
    accepted.push_back("..\\..");
#endif
    for (const std::string& version : refused) {
        json installation = valid_installation;
        installation["version"] = version;
        // Rejected before the target, so nothing can have been created.
        expect_reject(route("collect_data_and_launch_app",
                            json{{"installation", installation}, {"targetPath", 5}}),
                      prefix + "string " + shell::json::quote(version) +
                          ", expected a version that can be part of a file name");
    }
    for (const std::string& version : accepted) {
        json installation = valid_installation;
        installation["version"] = version;
        // An accepted version gets past `installation` and fails only on the integer `targetPath`,
        // which shows the version itself was not rejected.
        expect_reject(route("collect_data_and_launch_app",
                            json{{"installation", installation}, {"targetPath", 5}}),
                      "invalid args `targetPath` for command `collect_data_and_launch_app`: "
                      "invalid type: integer `5`, expected a string");
    }
}

}  // namespace
}  // namespace caseloom
