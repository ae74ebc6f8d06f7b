// The program's grants: the per-call check against the resolved tables, and the tables
// themselves as the configured grant set and manifests resolve them.
#include "shell/core/grants.hpp"
#include "shell/core/origin.hpp"
#include "shell/core/routing.hpp"
#include "shell/core/runtime.hpp"
#include "src/context/app_context.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

namespace caseloom {
namespace {

using shell::CallSource;

// Built once and shared, so every grant check in this file runs against the same resolved tables.
const shell::AppContext& context() {
    static const shell::AppContext built = context::build_app_context();
    return built;
}
const shell::Grants& grants() {
    return context().grants;
}

// The page's own caller: window and webview both labelled "main", on the embedded origin.
const CallSource page{"main", "main", std::string(shell::embedded_origin)};

// The exact error text a refused call gets, reused in each refusal check.
std::string refusal(std::string_view name) {
    return "Command " + std::string(name) + " not allowed by ACL";
}

// Each allowed call returns the grants that matched it, and here exactly one grant matches each
// name.
TEST(GrantCheck, AllowsTheFourServicesThePageUses) {
    for (const char* name : {"plugin:event|listen", "plugin:event|unlisten",
                             "plugin:path|resolve_directory", "plugin:opener|reveal_item_in_dir"}) {
        const auto check = shell::check_call(grants(), name, page);
        ASSERT_TRUE(check.has_value()) << name;
        EXPECT_EQ(check->size(), 1u) << name;
    }
}

// Names are matched exactly: a capital letter ("Event") or a trailing space is enough to refuse a
// granted command.
TEST(GrantCheck, RefusesCommandsOutsideTheGrantsNamingTheCall) {
    for (const char* name :
         {"plugin:dialog|message", "plugin:dialog|confirm", "plugin:opener|open_path",
          "plugin:os|hostname", "plugin:shell|spawn", "plugin:fs|write_file", "plugin:Event|listen",
          "plugin:event|listen ", "plugin:nothing|at_all"}) {
        const auto check = shell::check_call(grants(), name, page);
        ASSERT_FALSE(check.has_value()) << name;
        EXPECT_EQ(check.error(), refusal(name));
    }
}

// Only the window label is matched, so webview "other" still passes. The origin may carry a path
// after it, but text joined straight onto it, such as ".example.com", is refused.
TEST(GrantCheck, OnlyTheMainWindowOnTheEmbeddedOriginIsLocal) {
    struct Case {
        CallSource caller;
        bool allowed;
    };
    const std::string origin(shell::embedded_origin);
    const Case cases[] = {
        {{"main", "main", origin}, true},
        {{"main", "other", origin}, true},  // the window pattern is enough
        {{"main", "main", origin + "/index.html"}, true},
        {{"settings", "settings", origin}, false},
        {{"mainwindow", "main", origin}, false},
        {{"", "", origin}, false},
        {{"main", "main", "https://example.com"}, false},
        {{"main", "main", origin + ".example.com"}, false},
        {{"main", "main", "caseloom://other"}, false},
        {{"main", "main", ""}, false},
    };
    for (const auto& c : cases) {
        // The same granted command each time, so only the caller decides the outcome.
        const auto check = shell::check_call(grants(), "plugin:event|listen", c.caller);
        EXPECT_EQ(check.has_value(), c.allowed)
            << c.caller.window_label << " / " << c.caller.webview_label << " / " << c.caller.origin;
        if (!c.allowed) {
            EXPECT_EQ(check.error(), refusal("plugin:event|listen"));
        }
    }
}

// Names that do not begin with exactly "plugin:" pass for any caller, with an empty list of
// matching grants; "Plugin:" and "xplugin:" count as such names.
TEST(GrantCheck, ProgramCommandsAndTheChannelFetchAreNeverChecked) {
    const CallSource stranger{"elsewhere", "elsewhere", "https://example.com"};
    for (const std::string_view name :
         {std::string_view("collect_data_and_launch_app"), std::string_view("get_os_username"),
          std::string_view("Plugin:event|listen"), std::string_view("xplugin:dialog|message"),
          shell::channel_fetch_command}) {
        const auto check = shell::check_call(grants(), name, stranger);
        ASSERT_TRUE(check.has_value()) << name;
        EXPECT_TRUE(check->empty()) << name;
    }
}

// The fs scope names are in the granted command table, so a call using one as a command name
// passes the check like any other entry.
TEST(GrantCheck, ScopeNamesListedAsFsCommandsPassTheCheck) {
    EXPECT_TRUE(shell::check_call(grants(), "plugin:fs|scope-app-index", page).has_value());
    EXPECT_TRUE(shell::check_call(grants(), "plugin:fs|scope-app-recursive", page).has_value());
}

TEST(GrantCheck, RoutingRejectsARefusedCallBeforeAnyServiceSeesIt) {
    // command_handler returns false, so routing passes the call on to the plugin path, where the
    // grant check runs before plugin_handler.
    shell::Runtime runtime(1);
    std::optional<shell::Answer> answer;
    bool served = false;
    const shell::Routes routes{
        .command_handler = [](shell::Call&) { return false; },
        .is_allowed = shell::make_grant_check(grants()),
        .plugin_handler = [&](shell::Call&) { return served = true; },
    };
    shell::route_call(shell::Call("plugin:dialog|message", nlohmann::json{{"message", "x"}}, page,
                                  shell::ShellHandle(nullptr, runtime),
                                  [&](shell::Answer a) { answer = std::move(a); }),
                      routes);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->kind, shell::Answer::Kind::reject);
    // The answer text is JSON, so the refusal message arrives quoted.
    EXPECT_EQ(answer->json_text, "\"Command plugin:dialog|message not allowed by ACL\"");
    // served staying false shows the plugin handler was never reached for the refused call.
    EXPECT_FALSE(served);
}

// The expected table lists bare command names per service; they are joined as
// "plugin:service|command" and must come to 107 distinct names.
TEST(ResolvedGrants, AllowExactlyTheConfiguredCommandsLocallyToTheMainWindow) {
    const std::map<std::string, std::vector<std::string>> expected = {
        {"app", {"identifier", "name", "shell_version", "version"}},
        {"event", {"emit", "emit_to", "listen", "unlisten"}},
        {"fs",
         {"exists", "mkdir", "read_dir", "read_file", "read_text_file", "read_text_file_lines",
          "read_text_file_lines_next", "scope-app-index", "scope-app-recursive"}},
        {"image", {"from_bytes", "from_path", "new", "rgba", "size"}},
        {"menu",
         {"append",
          "create_default",
          "get",
          "insert",
          "is_checked",
          "is_enabled",
          "items",
          "new",
          "popup",
          "prepend",
          "remove",
          "remove_at",
          "set_accelerator",
          "set_as_app_menu",
          "set_as_help_menu_for_nsapp",
          "set_as_window_menu",
          "set_as_windows_menu_for_nsapp",
          "set_checked",
          "set_enabled",
          "set_icon",
          "set_text",
          "text"}},
        {"opener", {"open_url", "reveal_item_in_dir"}},
        {"os", {"arch", "exe_extension", "family", "locale", "os_type", "platform", "version"}},
        {"path",
         {"basename", "dirname", "extname", "is_absolute", "join", "normalize", "resolve",
          "resolve_directory"}},
        {"process", {"exit", "restart"}},
        {"resources", {"close"}},
        {"shell", {"execute", "open"}},
        {"tray",
         {"get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template", "set_menu",
          "set_show_menu_on_left_click", "set_temp_dir_path", "set_title", "set_tooltip",
          "set_visible"}},
        {"webview",
         {"get_all_webviews", "internal_toggle_devtools", "webview_position", "webview_size"}},
        {"window",
         {"available_monitors",
          "current_monitor",
          "cursor_position",
          "get_all_windows",
          "inner_position",
          "inner_size",
          "internal_toggle_maximize",
          "is_always_on_top",
          "is_closable",
          "is_decorated",
          "is_enabled",
          "is_focused",
          "is_fullscreen",
          "is_maximizable",
          "is_maximized",
          "is_minimizable",
          "is_minimized",
          "is_resizable",
          "is_visible",
          "monitor_from_point",
          "outer_position",
          "outer_size",
          "primary_monitor",
          "scale_factor",
          "theme",
          "title"}},
    };
    std::set<std::string> names;
    for (const auto& [service, commands] : expected) {
        for (const auto& command : commands) names.insert("plugin:" + service + "|" + command);
    }
    ASSERT_EQ(names.size(), 107u);

    const auto& resolved = grants().resolved;
    std::set<std::string> granted;
    // Every granted name carries one grant that is local (no remote URL), limited to window "main"
    // and to no webview pattern.
    for (const auto& [name, list] : resolved.allowed) {
        granted.insert(name);
        ASSERT_EQ(list.size(), 1u) << name;
        const shell::CommandGrant& grant = list.front();
        EXPECT_FALSE(grant.remote_url) << name;
        ASSERT_EQ(grant.windows.size(), 1u) << name;
        EXPECT_EQ(grant.windows.front().text(), "main") << name;
        EXPECT_TRUE(grant.webviews.empty()) << name;
        // Only shell execute refers to a command scope, by id 1, which the next test finds in
        // command_scopes.
        if (name == "plugin:shell|execute") {
            EXPECT_EQ(grant.scope, std::optional<std::uint64_t>(1)) << name;
        } else {
            EXPECT_FALSE(grant.scope) << name;
        }
    }
    EXPECT_EQ(granted, names);
    // No command is denied, so the allowed table alone decides every check.
    EXPECT_TRUE(resolved.denied.empty());
}

TEST(ResolvedGrants, HoldTheExecuteScopeAndTheTwoGlobalScopes) {
    const auto& resolved = grants().resolved;
    ASSERT_EQ(resolved.command_scopes.size(), 1u);
    // Scope id 1 is the one shell execute's grant points to; its allowed entries are the four
    // programs it may run.
    const auto& execute = resolved.command_scopes.at(1);
    EXPECT_EQ(nlohmann::json(execute.allowed), nlohmann::json::parse(R"([
        {"args": true, "cmd": "msinfo32", "name": "exec-msinfo32", "sidecar": false},
        {"args": true, "cmd": "system_profiler", "name": "exec-system-profiler", "sidecar": false},
        {"args": true, "cmd": "xcopy", "name": "exec-xcopy", "sidecar": false},
        {"args": true, "cmd": "cp", "name": "exec-cp", "sidecar": false}])"));
    EXPECT_TRUE(execute.denied.empty());

    // Two global scopes: fs has neither allowed nor denied entries, while opener allows mailto,
    // tel, http and https URLs.
    ASSERT_EQ(resolved.global_scopes.size(), 2u);
    const auto& fs = resolved.global_scopes.at("fs");
    EXPECT_TRUE(fs.allowed.empty());
    EXPECT_TRUE(fs.denied.empty());
    const auto& opener = resolved.global_scopes.at("opener");
    EXPECT_EQ(nlohmann::json(opener.allowed),
              nlohmann::json::parse(R"([{"url": "mailto:*"}, {"url": "tel:*"},
                                        {"url": "http://*"}, {"url": "https://*"}])"));
    EXPECT_TRUE(opener.denied.empty());
}

// Permission and set counts for each of the sixteen manifests; only fs defines permission sets,
// 151 of them.
TEST(PermissionManifests, AreTheSixteenOfTheShellAndItsPlugins) {
    struct Counts {
        std::size_t permissions;
        std::size_t sets;
    };
    const std::map<std::string_view, Counts> expected = {
        {"core", {0, 0}},           {"core:app", {22, 0}},  {"core:event", {8, 0}},
        {"core:image", {10, 0}},    {"core:menu", {44, 0}}, {"core:path", {16, 0}},
        {"core:resources", {2, 0}}, {"core:tray", {22, 0}}, {"core:webview", {34, 0}},
        {"core:window", {148, 0}},  {"dialog", {10, 0}},    {"fs", {136, 151}},
        {"opener", {7, 0}},         {"os", {16, 0}},        {"process", {4, 0}},
        {"shell", {10, 0}},
    };
    const auto manifests = grants().manifests;
    ASSERT_EQ(manifests.size(), expected.size());
    for (const auto& manifest : manifests) {
        const auto counts = expected.find(manifest.name);
        ASSERT_NE(counts, expected.end()) << manifest.name;
        EXPECT_EQ(manifest.permissions.size(), counts->second.permissions) << manifest.name;
        EXPECT_EQ(manifest.sets.size(), counts->second.sets) << manifest.name;
        // Every manifest's default set carries the identifier "default".
        EXPECT_EQ(manifest.default_set.identifier, "default");
        // Permissions in each manifest are held in identifier order.
        EXPECT_TRUE(
            std::ranges::is_sorted(manifest.permissions, {}, &shell::PermissionDef::identifier))
            << manifest.name;
    }
    // The program's own manifest name is absent from this list.
    EXPECT_FALSE(std::ranges::any_of(
        manifests, [](const auto& m) { return m.name == shell::app_manifest_name; }));
}

TEST(PermissionManifests, SpellOutTheFsAndOpenerSpecialCases) {
    const auto manifests = grants().manifests;
    // Looks up a manifest by name, then a permission by identifier within it.
    const auto manifest = [&](std::string_view name) -> const shell::PermissionManifest& {
        return *std::ranges::find(manifests, name, &shell::PermissionManifest::name);
    };
    const auto permission = [&](std::string_view m,
                                std::string_view id) -> const shell::PermissionDef& {
        return *std::ranges::find(manifest(m).permissions, id, &shell::PermissionDef::identifier);
    };
    // Turns the string_view lists into strings so the expectations compare against readable string
    // vectors.
    const auto texts = [](std::span<const std::string_view> list) {
        return std::vector<std::string>(list.begin(), list.end());
    };
    using Texts = std::vector<std::string>;

    // allow-write-file also grants open and write along with write_file.
    EXPECT_EQ(texts(permission("fs", "allow-write-file").allowed_commands),
              (Texts{"write_file", "open", "write"}));
    EXPECT_EQ(texts(permission("fs", "allow-read-text-file-lines").allowed_commands),
              (Texts{"read_text_file_lines", "read_text_file_lines_next"}));
    EXPECT_EQ(texts(permission("fs", "deny-write-file").denied_commands), (Texts{"write_file"}));
    EXPECT_EQ(texts(*permission("fs", "scope-desktop-recursive").allowed_scope),
              (Texts{R"({"path":"$DESKTOP"})", R"({"path":"$DESKTOP/**"})"}));
    // scope-app-index lists five scope entries.
    EXPECT_EQ(permission("fs", "scope-app-index").allowed_scope->size(), 5u);
    // fs's default set is made of two allow sets and deny-default.
    EXPECT_EQ(
        texts(manifest("fs").default_set.members),
        (Texts{"create-app-specific-dirs", "read-app-specific-dirs-recursive", "deny-default"}));
    EXPECT_EQ(texts(*permission("opener", "allow-default-urls").allowed_scope),
              (Texts{R"({"url":"mailto:*"})", R"({"url":"tel:*"})", R"({"url":"http://*"})",
                     R"({"url":"https://*"})"}));
    EXPECT_TRUE(permission("opener", "allow-default-urls").allowed_commands.empty());
    EXPECT_EQ(texts(permission("core:path", "allow-resolve-directory").allowed_commands),
              (Texts{"resolve_directory"}));
}

}  // namespace
}  // namespace caseloom
