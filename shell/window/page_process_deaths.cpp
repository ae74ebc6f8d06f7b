/*
 * Decides, from the time of the previous death, whether to reload the page or end the program.
 */
#include "shell/window/page_process_deaths.hpp"

namespace caseloom::shell::window {

PageProcessDeaths::Response PageProcessDeaths::on_death(Clock::time_point now) {
    const bool again_soon = last_ && now - *last_ < too_soon;
    last_ = now;
    return again_soon ? Response::end_program : Response::reload;
}

}  // namespace caseloom::shell::window
