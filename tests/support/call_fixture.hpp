#pragma once
// Calls as a page of the window "main" on the embedded origin makes them, with the answer kept
// for the test to read once it has come (from whatever thread).
#include "shell/call.hpp"
#include "shell/origin.hpp"
#include "shell/runtime.hpp"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>

namespace caseloom::testing {

class AnswerBox {
  public:
    void put(shell::Answer answer) {
        const std::lock_guard lock(mutex_);
        answer_ = std::move(answer);
        ready_.notify_all();
    }
    // The answer, waiting up to 10 s for a task to give it.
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

inline shell::Call make_call(std::string name, shell::Payload payload, shell::Runtime& runtime,
                             const std::shared_ptr<AnswerBox>& box, std::string window = "main") {
    return shell::Call(std::move(name), std::move(payload),
                       shell::CallSource{window, window, std::string(shell::embedded_origin)},
                       shell::ShellHandle(nullptr, runtime),
                       [box](shell::Answer answer) { box->put(std::move(answer)); });
}

}  // namespace caseloom::testing
