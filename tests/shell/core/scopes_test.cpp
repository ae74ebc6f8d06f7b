// What scope values of its own let the shell's execute and the opener's open_url do.
#include "shell/core/scopes.hpp"

#include <gtest/gtest.h>

namespace caseloom::shell {
namespace {

using nlohmann::json;

TEST(ExecuteScope, StartsTheProgramOfAScopedNameAndRefusesEverythingElse) {
    const ScopeValues values{
        .allowed = {json{{"name", "run-any"}, {"cmd", "tool"}, {"args", true}, {"sidecar", false}},
                    json{{"name", "run-none"}, {"cmd", "other"}, {"args", false}},
                    json{{"name", "run-side"}, {"cmd", "side"}, {"sidecar", true}}},
        .denied = {}};
    const CommandScopes scopes{{&values}, nullptr};

    const auto any = resolve_scoped_command(scopes, "run-any", {"a b", ""}, false);
    ASSERT_TRUE(any.has_value()) << any.error();
    EXPECT_EQ(any->program, "tool");
    EXPECT_EQ(any->args, (std::vector<std::string>{"a b", ""}));

    const auto none = resolve_scoped_command(scopes, "run-none", {}, false);
    ASSERT_TRUE(none.has_value()) << none.error();
    EXPECT_EQ(none->program, "other");

    for (const char* program : {"tool", "RUN-ANY", ""})
        EXPECT_EQ(resolve_scoped_command(scopes, program, {}, false).error(),
                  "Scoped command " + std::string(program) + " not found");
    EXPECT_EQ(resolve_scoped_command(scopes, "run-any", {}, true).error(),
              "The scoped command was called with the improper sidecar flag set");
    EXPECT_EQ(resolve_scoped_command(scopes, "run-side", {}, false).error(),
              "The scoped command was called with the improper sidecar flag set");
}

TEST(OpenerScope, OpensWhatAnAllowedPatternMatchesUnlessADeniedOneDoes) {
    const ScopeValues values{.allowed = {json{{"url", "https://example.org/*"}}},
                             .denied = {json{{"url", "https://example.org/private/*"}}}};
    const CommandScopes scopes{{&values}, nullptr};
    EXPECT_TRUE(check_open_url(scopes, "https://example.org/help").has_value());
    for (const char* url : {"https://example.org/private/a", "https://example.com/help"})
        EXPECT_EQ(check_open_url(scopes, url).error(),
                  "Not allowed to open url " + std::string(url));
}

}  // namespace
}  // namespace caseloom::shell
