#pragma once
// What a window does when the web process behind its page dies: the first time it reloads the
// page; when the process dies again soon after, reloading is not getting anywhere and the
// program ends.
#include <webkit2/webkit2.h>

#include <chrono>
#include <optional>
#include <string_view>

namespace caseloom::shell::gtk {

class WebProcessDeaths {
  public:
    using Clock = std::chrono::steady_clock;
    // A death this soon after the one before ends the program.
    static constexpr std::chrono::seconds too_soon{10};

    enum class Response { reload, end_program };
    Response on_death(Clock::time_point now);

  private:
    std::optional<Clock::time_point> last_;
};

// "crashed", "ran out of memory", "was ended by the program".
std::string_view termination_text(WebKitWebProcessTerminationReason reason);

}  // namespace caseloom::shell::gtk
