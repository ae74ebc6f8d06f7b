/*
 * Tests how CallArgs, built over a Call that TestCall makes, looks up the member "k" of a call's
 * payload or says why it cannot. Each case runs member() and required() in the brief and the
 * command-naming wording. Every error carries the same prefix naming the argument and the command,
 * and a null member is the only case where the lookups disagree.
 */
#include "shell/core/call_args.hpp"

#include "tests/support/test_calls.hpp"

#include <gtest/gtest.h>

namespace caseloom::shell {
namespace {

using nlohmann::json;
using testing::TestCall;

struct MemberCase {
    Payload payload;
    MissingMemberText wording;
    // Tested by its first character, so "" means the lookup must succeed.
    const char* error;  // empty: the member is found
};

// One lookup for both wordings: a null member is there for `member` and missing for `required`.
TEST(CallArgs, FindsTheMemberOrSaysWhyNotInEitherWording) {
    using enum MissingMemberText;
    const std::string prefix = "invalid args `k` for command `cmd`: ";
    const MemberCase cases[] = {
        {json{{"k", 1}}, brief, ""},
        {json{{"k", 1}}, naming_command, ""},
        {json{{"x", 1}}, brief, "missing required key"},
        {json{{"x", 1}}, naming_command, "command cmd missing required key k"},
        {json::array({1}), naming_command, "command cmd missing required key k"},
        {Bytes{1}, brief, "the call carried raw bytes"},
        {Bytes{1}, naming_command,
         "command cmd expected a value for key k but the IPC call used a bytes payload"},
    };
    // The runtime is joined at the end, after every call made on it has gone out of scope.
    Runtime runtime(1);
    for (const auto& [payload, wording, error] : cases) {
        TestCall test;
        const Call call = test.make("cmd", payload, runtime);
        const CallArgs args(call, "cmd", wording);
        const auto member = args.member("k");
        const auto required = args.required("k");
        // *error is non-zero exactly when the expected message is non-empty.
        if (*error) {
            EXPECT_EQ(member.error(), prefix + error);
            EXPECT_EQ(required.error(), prefix + error);
        } else {
            // The first * unwraps the expected result and the second follows the pointer to the
            // JSON value.
            EXPECT_EQ(**member, json(1));
            EXPECT_EQ(**required, json(1));
        }
    }

    // For a null "k", member() finds a null value, required() reports it missing, and optional()
    // gives nullptr.
    TestCall null_member;
    const Call call = null_member.make("cmd", json{{"k", nullptr}}, runtime);
    EXPECT_TRUE(CallArgs(call, "cmd").member("k").value()->is_null());
    EXPECT_EQ(CallArgs(call, "cmd").required("k").error(), prefix + "missing required key");
    EXPECT_EQ(CallArgs(call, "cmd").optional("k"), nullptr);
    runtime.join();
}

}  // namespace
}  // namespace caseloom::shell
