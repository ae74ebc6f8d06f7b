#pragma once
// Calls made in tests as a page of a window on the embedded origin makes them, with the events
// they send and the answer they get recorded for the test to read.
#include "shell/core/call.hpp"
#include "shell/core/origin.hpp"
#include "shell/core/runtime.hpp"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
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

// One call: `make` builds it, `sink` records its events and `answer` gives its answer.
class TestCall {
  public:
    const std::shared_ptr<RecordingSink> sink = std::make_shared<RecordingSink>();

    shell::Call make(std::string name, shell::Payload payload, shell::Runtime& runtime,
                     const std::string& window = "main") {
        return shell::Call(std::move(name), std::move(payload),
                           shell::CallSource{window, window, std::string(shell::embedded_origin)},
                           shell::ShellHandle(sink, runtime),
                           [box = box_](shell::Answer answer) { box->put(std::move(answer)); });
    }

    // The answer, waiting up to 10 s for a task to give it from its worker thread.
    std::optional<shell::Answer> answer() const { return box_->wait(); }

  private:
    // Shared with the call, which may answer after the test has stopped waiting.
    class AnswerBox {
      public:
        void put(shell::Answer answer) {
            const std::lock_guard lock(mutex_);
            answer_ = std::move(answer);
            ready_.notify_all();
        }
        std::optional<shell::Answer> wait() {
            std::unique_lock lock(mutex_);
            ready_.wait_for(lock, std::chrono::seconds(10), [&] { return answer_.has_value(); });
            return answer_;
        }

      private:
        std::mutex mutex_;
        std::condition_variable ready_;
        std::optional<shell::Answer> answer_;
    };
    std::shared_ptr<AnswerBox> box_ = std::make_shared<AnswerBox>();
};

}  // namespace caseloom::testing
