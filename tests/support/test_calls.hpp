#pragma once
// Calls made in tests: a recording event sink and an answer captured for inspection.
#include "shell/call.hpp"
#include "shell/runtime.hpp"

#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace caseloom::testing {

class RecordingSink final : public shell::EventSink {
  public:
    void deliver(std::string_view event, std::string_view payload_json) noexcept override {
        const std::lock_guard lock(mutex_);
        events_.emplace_back(event, payload_json);
    }
    std::vector<std::pair<std::string, std::string>> events() const {
        const std::lock_guard lock(mutex_);
        return events_;
    }

  private:
    mutable std::mutex mutex_;
    std::vector<std::pair<std::string, std::string>> events_;
};

// A call whose answer lands in `answer` (a future, since tasks answer from a worker thread).
struct TestCall {
    std::shared_ptr<RecordingSink> sink = std::make_shared<RecordingSink>();
    std::promise<shell::Answer> promise;
    std::future<shell::Answer> answer = promise.get_future();

    shell::Call make(std::string name, shell::Payload payload, shell::Runtime& runtime) {
        return shell::Call(std::move(name), std::move(payload),
                           {"main", "main", "caseloom://localhost"},
                           shell::ShellHandle(sink, runtime),
                           [this](shell::Answer a) { promise.set_value(std::move(a)); });
    }
};

}  // namespace caseloom::testing
