/*
 * Tests PageProcessDeaths::on_death: a first death asks for a reload, and a second death less than
 * too_soon after it ends the program.
 */
#include "shell/window/page_process_deaths.hpp"

#include <gtest/gtest.h>

namespace caseloom::shell::window {
namespace {

using Response = PageProcessDeaths::Response;
using std::chrono::seconds;

TEST(PageProcessDeaths, ReloadsOnceThenEndsWhenItDiesAgainSoon) {
    const PageProcessDeaths::Clock::time_point start{};
    PageProcessDeaths deaths;
    EXPECT_EQ(deaths.on_death(start), Response::reload);
    EXPECT_EQ(deaths.on_death(start + PageProcessDeaths::too_soon - seconds(1)),
              Response::end_program);

    // Deaths far apart are each worth a reload.
    PageProcessDeaths rare;
    EXPECT_EQ(rare.on_death(start), Response::reload);
    // Exactly too_soon apart already counts as far apart, so the bound is exclusive.
    EXPECT_EQ(rare.on_death(start + PageProcessDeaths::too_soon), Response::reload);
    EXPECT_EQ(rare.on_death(start + 3 * PageProcessDeaths::too_soon), Response::reload);
}

}  // namespace
}  // namespace caseloom::shell::window
