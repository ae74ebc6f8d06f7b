/*
 * Checks WebProcessDeaths's answer to each death of the web process: a reload, or the end of the
 * program when a death follows the previous one by less than too_soon.
 */
#include "shell/gtk/web_process_deaths.hpp"

#include <gtest/gtest.h>

namespace caseloom::shell::gtk {
namespace {

using Response = WebProcessDeaths::Response;
using std::chrono::seconds;

TEST(WebProcessDeaths, ReloadsOnceThenEndsWhenItDiesAgainSoon) {
    const WebProcessDeaths::Clock::time_point start{};
    WebProcessDeaths deaths;
    EXPECT_EQ(deaths.on_death(start), Response::reload);
    EXPECT_EQ(deaths.on_death(start + WebProcessDeaths::too_soon - seconds(1)),
              Response::end_program);

    // Deaths far apart are each worth a reload.
    WebProcessDeaths rare;
    EXPECT_EQ(rare.on_death(start), Response::reload);
    // A gap of exactly too_soon already counts as far apart, so only shorter gaps end the program.
    EXPECT_EQ(rare.on_death(start + WebProcessDeaths::too_soon), Response::reload);
    EXPECT_EQ(rare.on_death(start + 3 * WebProcessDeaths::too_soon), Response::reload);
}

}  // namespace
}  // namespace caseloom::shell::gtk
