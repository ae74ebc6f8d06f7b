// What the configured scopes let the shell and opener plug-ins do.
#include "shell/core/origin.hpp"
#include "shell/core/scopes.hpp"
#include "src/context/app_context.hpp"

#include <gtest/gtest.h>

namespace caseloom {
namespace {

// Builds the application context on first use and keeps it in a function-local static, so every
// test reads the same grants and the returned reference stays valid until the program ends.
const shell::Grants& grants() {
    static const shell::AppContext built = context::build_app_context();
    return built.grants;
}

// The scopes a page call of `name` from the main window receives.
shell::CommandScopes page_scopes(std::string_view name) {
    // The call looks as if the main window's page made it: "main" for both labels and the embedded
    // origin, so only grants given to the bundled page can match.
    const shell::CallSource page{"main", "main", std::string(shell::embedded_origin)};
    // `check_call` yields the grants that let this source call `name`, or nothing if none do.
    const auto matching = shell::check_call(grants(), name, page);
    // A refused name is reported here, but the test goes on with an empty grant list, so the
    // checks that follow fail with their own messages and do not crash.
    EXPECT_TRUE(matching.has_value()) << name;
    return shell::scopes_for(grants(), name,
                             matching.value_or(std::vector<const shell::CommandGrant*>{}));
}

// Each scope name starts its configured program. The arguments arrive unchanged, including one
// with a blank and an empty one.
TEST(ExecuteScope, StartsTheScopedProgramWithTheCallersArguments) {
    const auto scopes = page_scopes("plugin:shell|execute");
    const struct {
        const char* name;
        const char* program;
    } cases[] = {{"exec-msinfo32", "msinfo32"},
                 {"exec-system-profiler", "system_profiler"},
                 {"exec-xcopy", "xcopy"},
                 {"exec-cp", "cp"}};
    for (const auto& c : cases) {
        // The last argument is the sidecar flag, off here as the configured entries expect. The
        // three arguments test that a blank inside an argument and an empty argument both survive.
        const auto command =
            shell::resolve_scoped_command(scopes, c.name, {"/nfo", "a b", ""}, false);
        // ASSERT ends the loop at the first unresolved name, because `command->` below would
        // otherwise read an error as a value.
        ASSERT_TRUE(command.has_value()) << c.name << ": " << command.error();
        EXPECT_EQ(command->program, c.program);
        EXPECT_EQ(command->args, (std::vector<std::string>{"/nfo", "a b", ""}));
    }
}

// Lookup is by scope name only and is case-sensitive: a program's own name, "exec-XCOPY" for
// "exec-xcopy", and the empty name are all unknown.
TEST(ExecuteScope, RefusesProgramsByTheirOwnNameAndTheWrongSidecarFlag) {
    const auto scopes = page_scopes("plugin:shell|execute");
    for (const char* program : {"xcopy", "msinfo32", "exec-XCOPY", ""}) {
        const auto command = shell::resolve_scoped_command(scopes, program, {}, false);
        ASSERT_FALSE(command.has_value()) << program;
        // The error repeats the name exactly as given, so the empty name gives "Scoped command
        // not found" with two blanks.
        EXPECT_EQ(command.error(), "Scoped command " + std::string(program) + " not found");
    }
    // "exec-cp" exists, but calling it with the sidecar flag set gives a separate error rather
    // than "not found".
    const auto sidecar = shell::resolve_scoped_command(scopes, "exec-cp", {}, true);
    ASSERT_FALSE(sidecar.has_value());
    EXPECT_EQ(sidecar.error(), "The scoped command was called with the improper sidecar flag set");
}

TEST(ExecuteScope, HonoursDeniedNamesAndArgumentRulesOfOtherScopes) {
    // Scopes built by hand. "args" false allows no arguments at all, while "args" true on "run-ls"
    // allows any. "run-ls" is also denied by name.
    const shell::ScopeValues values{
        .allowed = {{{"name", "run-true"}, {"cmd", "true"}, {"args", false}, {"sidecar", false}},
                    {{"name", "run-ls"}, {"cmd", "ls"}, {"args", true}, {"sidecar", false}}},
        .denied = {{{"name", "run-ls"}}},
    };
    // Only a command scope, with no global one, so these values alone decide.
    const shell::CommandScopes scopes{.command = {&values}};
    EXPECT_TRUE(shell::resolve_scoped_command(scopes, "run-true", {}, false).has_value());
    // One argument is enough to break an entry that allows none.
    EXPECT_FALSE(shell::resolve_scoped_command(scopes, "run-true", {"-x"}, false).has_value());
    const auto denied = shell::resolve_scoped_command(scopes, "run-ls", {}, false);
    ASSERT_FALSE(denied.has_value());
    // A denied name gives the same text as an absent one, so the caller cannot tell the two apart.
    EXPECT_EQ(denied.error(), "Scoped command run-ls not found");
}

// Accepted: https, http to localhost with a port, mailto and tel. Refused: file, javascript, ftp,
// the app's own scheme, "https:" with a single slash, and the empty string.
TEST(OpenerScope, OpensOnlyAddressesOfTheFourPatterns) {
    const auto scopes = page_scopes("plugin:opener|open_url");
    for (const char* url : {"https://example.com/support?a=1#b", "http://localhost:8080/",
                            "mailto:support@example.com", "tel:+1-555-0100"}) {
        EXPECT_TRUE(shell::check_open_url(scopes, url).has_value()) << url;
    }
    for (const char* url : {"file:///etc/passwd", "javascript:alert(1)", "ftp://example.com/",
                            "caseloom://localhost/index.html", "https:/example.com", ""}) {
        const auto opened = shell::check_open_url(scopes, url);
        ASSERT_FALSE(opened.has_value()) << url;
        // The refusal text repeats the address verbatim, even when it is empty.
        EXPECT_EQ(opened.error(), "Not allowed to open url " + std::string(url));
    }
}

// Scheme and host match whatever their case. A line feed, a CR-LF pair or another control byte is
// refused even where the rest of the address would match.
TEST(OpenerScope, ComparesSchemeAndHostWithoutCaseAndRefusesControlCharacters) {
    const auto scopes = page_scopes("plugin:opener|open_url");
    for (const char* url : {"HTTPS://EXAMPLE.COM/", "Http://Localhost:8080/", "MAILTO:a@b.c"}) {
        EXPECT_TRUE(shell::check_open_url(scopes, url).has_value()) << url;
    }
    for (const char* url :
         {"https://example.com\n/evil", "https://example.com/\r\nX: y", "tel:\x01"}) {
        const auto opened = shell::check_open_url(scopes, url);
        ASSERT_FALSE(opened.has_value()) << url;
        EXPECT_EQ(opened.error(), "Not allowed to open url " + std::string(url));
    }
}

TEST(OpenerScope, ADeniedPatternWins) {
    // The allowed pattern also covers the blocked host, so the second check shows that the deny
    // list is applied over the allow list.
    const shell::ScopeValues global{.allowed = {{{"url", "https://*"}}},
                                    .denied = {{{"url", "https://blocked.example/*"}}}};
    // The command scopes are empty, so the global scope alone is enough for `check_open_url`.
    const shell::CommandScopes scopes{.command = {}, .global = &global};
    EXPECT_TRUE(shell::check_open_url(scopes, "https://example.com/").has_value());
    EXPECT_FALSE(shell::check_open_url(scopes, "https://blocked.example/x").has_value());
}

TEST(ShellOpenSetting, AcceptsAnyTargetWithoutALineFeed) {
    // The pattern is the string configured under the shell plug-in's "open" setting.
    const std::string pattern =
        context::build_app_context().settings.plugins.at("shell").at("open").get<std::string>();
    for (const char* target :
         {"/home/user/Desktop", "C:\\Users\\x", "https://example.com", "file:///tmp/x",
          "anything at all", "", "a\rb", "line\xe2\x80\xa8separator"}) {
        EXPECT_TRUE(shell::is_open_target_allowed(pattern, target)) << target;
    }
    EXPECT_FALSE(shell::is_open_target_allowed(pattern, "https://example.com\n/evil"));
    // A pattern that fails to compile is a refusal, not an exception.
    EXPECT_FALSE(shell::is_open_target_allowed("[", "anything"));  // does not compile
    // Only a bare "." changes: escaped and bracketed ones keep their meaning.
    EXPECT_TRUE(shell::is_open_target_allowed("a\\.b", "a.b"));
    // Escaped, the dot matches only a literal dot, so "axb" fails.
    EXPECT_FALSE(shell::is_open_target_allowed("a\\.b", "axb"));
    EXPECT_TRUE(shell::is_open_target_allowed("[.]x", ".x"));
    // Inside brackets the dot is literal too: ".x" matches and "yx" does not.
    EXPECT_FALSE(shell::is_open_target_allowed("[.]x", "yx"));
}

}  // namespace
}  // namespace caseloom
