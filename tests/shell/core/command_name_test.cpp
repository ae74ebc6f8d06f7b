// Plug-in command names as routing and the scopes read them.
#include "shell/core/command_name.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>
#include <utility>

namespace caseloom {
namespace {

// The split needs the exact, case-sensitive prefix "plugin:" and cuts at the first "|" after it.
// Further bars stay in the command, both parts may be empty, and a missing bar or prefix gives
// nullopt.
TEST(PluginCommandName, SplitsAtTheFirstBarAfterThePrefix) {
    const struct {
        std::string_view name;
        std::optional<std::pair<std::string_view, std::string_view>> parts;
    } cases[] = {
        {"plugin:shell|execute", std::pair{"shell", "execute"}},
        {"plugin:a|b|c", std::pair{"a", "b|c"}},
        {"plugin:|", std::pair{"", ""}},
        {"plugin:shell", std::nullopt},
        {"shell|execute", std::nullopt},
        {"Plugin:shell|execute", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto split = shell::split_plugin_command(c.name);
        ASSERT_EQ(split.has_value(), c.parts.has_value()) << c.name;
        // With no split, as expected, there are no parts to compare.
        if (!split) continue;
        EXPECT_EQ(split->plugin, c.parts->first) << c.name;
        EXPECT_EQ(split->command, c.parts->second) << c.name;
    }
}

}  // namespace
}  // namespace caseloom
