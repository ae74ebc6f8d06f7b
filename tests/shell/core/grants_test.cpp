// The grant check on a small grant set of its own: who may call, what a denial does, and the
// names the grants do not govern.
#include "shell/core/grants.hpp"

#include "shell/core/origin.hpp"

#include <gtest/gtest.h>

namespace caseloom::shell {
namespace {

GlobPattern pattern(std::string_view text) {
    return GlobPattern::compile(text).value();
}

CommandGrant local_grant(std::string_view window) {
    return {std::nullopt, {pattern(window)}, {}, std::nullopt};
}

// "plugin:a|run" for the window "main" and, from pages of one remote site, for any window;
// "plugin:a|stop" granted to every window and denied to "other".
Grants small_grants() {
    ResolvedGrants resolved;
    resolved.allowed["plugin:a|run"] = {
        local_grant("main"), {pattern("https://example.org/*"), {pattern("*")}, {}, std::nullopt}};
    resolved.allowed["plugin:a|stop"] = {local_grant("*")};
    resolved.denied["plugin:a|stop"] = {local_grant("other")};
    return {{}, std::move(resolved)};
}

TEST(GrantCheck, AllowsWhatTheGrantsGiveTheCallerAndRefusesTheRestNamingTheCall) {
    const std::string local(embedded_origin);
    const struct {
        const char* name;
        CallSource caller;
        bool allowed;
    } cases[] = {
        {"plugin:a|run", {"main", "main", local}, true},
        {"plugin:a|run", {"other", "other", local}, false},
        {"plugin:a|run", {"main", "main", "https://example.org/page"}, true},
        {"plugin:a|run", {"other", "other", "https://example.org/page"}, true},
        {"plugin:a|run", {"main", "main", "https://example.com/page"}, false},
        {"plugin:a|stop", {"main", "main", local}, true},
        {"plugin:a|stop", {"other", "other", local}, false},
        {"plugin:a|Run", {"main", "main", local}, false},
        {"plugin:b|run", {"main", "main", local}, false},
    };
    const Grants grants = small_grants();
    for (const auto& [name, caller, allowed] : cases) {
        const auto check = check_call(grants, name, caller);
        EXPECT_EQ(check.has_value(), allowed)
            << name << " from " << caller.window_label << " at " << caller.origin;
        if (!allowed && !check) {
            EXPECT_EQ(check.error(), "Command " + std::string(name) + " not allowed by ACL");
        }
    }
}

TEST(GrantCheck, ProgramCommandsAndTheChannelFetchAreNotGoverned) {
    const Grants grants = small_grants();
    const CallSource anyone{"other", "other", "https://example.com/"};
    for (const std::string_view name : {std::string_view("scan"), channel_fetch_command}) {
        const auto check = check_call(grants, name, anyone);
        ASSERT_TRUE(check.has_value()) << name;
        EXPECT_TRUE(check->empty()) << name;
    }
}

}  // namespace
}  // namespace caseloom::shell
