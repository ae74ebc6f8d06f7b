/*
 * Helpers that turn a command's result into the call's answer, either at once or from a task on
 * the call's runtime.
 */
#include "shell/services/service_host.hpp"

#include "shell/core/json_text.hpp"
#include "shell/core/runtime.hpp"

namespace caseloom::shell::services {

void answer_with(Call& call, const JsonResult& result) {
    if (result)
        call.resolve(json::write(*result));
    else
        call.reject_text(result.error());
}

void answer_from_task(Call& call, std::string task_name,
                      std::move_only_function<JsonResult()> work) {
    auto& runtime = call.handle().runtime();
    // The call is moved into the task, so the caller's object is left moved-from. Only the task
    // answers, with whatever `work` returns.
    runtime.spawn(std::move(task_name), [call = std::move(call), work = std::move(work)]() mutable {
        answer_with(call, work());
    });
}

JsonResult null_or_error(const result<void>& done) {
    if (done) return nullptr;
    return std::unexpected(done.error());
}

}  // namespace caseloom::shell::services
