#pragma once
// The event sink of the targets whose calls carry a shell handle: every event is dropped.
#include "shell/core/shell_handle.hpp"

#include <string_view>

namespace caseloom::fuzz {

class NoEvents final : public shell::EventSink {
  public:
    void deliver(std::string_view, std::string_view) noexcept override {}
};

}  // namespace caseloom::fuzz
