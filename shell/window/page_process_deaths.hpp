#pragma once
// What a window does when the engine's process behind its page dies: the first time it reloads
// the page; when the process dies again soon after, reloading is not getting anywhere and the
// program ends.
#include <chrono>
#include <optional>

namespace caseloom::shell::window {

class PageProcessDeaths {
  public:
    using Clock = std::chrono::steady_clock;
    // A death this soon after the one before ends the program.
    static constexpr std::chrono::seconds too_soon{10};

    enum class Response { reload, end_program };
    Response on_death(Clock::time_point now);

  private:
    std::optional<Clock::time_point> last_;
};

}  // namespace caseloom::shell::window
