/*
 * Gives a call its one-shot answer. The sink lives in a heap Once record beside an atomic flag,
 * and answer sets the flag with exchange, so only the first of several racing answers reaches the
 * sink. The resolve and reject helpers first turn their input into JSON text.
 */
#include "shell/core/call.hpp"

#include "shell/core/json_text.hpp"

namespace caseloom::shell {

Call::Call(std::string name, Payload payload, CallSource source, ShellHandle handle,
           AnswerSink sink)
    : name_(std::move(name)),
      payload_(std::move(payload)),
      source_(std::move(source)),
      handle_(std::move(handle)),
      once_(std::make_unique<Once>()) {
    once_->sink = std::move(sink);
}

Call::~Call() = default;

const nlohmann::json& Call::args() const {
    // A static null, so the returned reference stays valid for a bytes payload.
    static const nlohmann::json null_value;
    const auto* value = std::get_if<nlohmann::json>(&payload_);
    return value ? *value : null_value;
}

void Call::answer(Answer answer) {
    // A null once_ means the call was moved from: nothing is delivered, and answered reports true
    // for it as well.
    if (!once_ || once_->done.exchange(true)) return;
    if (once_->sink) once_->sink(std::move(answer));
}

void Call::resolve(std::string json_text) {
    answer({Answer::Kind::resolve, std::move(json_text)});
}

void Call::reject(const nlohmann::json& value) {
    // A string is quoted directly; any other value is written out as JSON text.
    answer({Answer::Kind::reject, value.is_string()
                                      ? json::quote(value.get_ref<const std::string&>())
                                      : json::write(value)});
}

void Call::reject_text(std::string_view text) {
    answer({Answer::Kind::reject, json::quote(text)});
}

bool Call::answered() const {
    return !once_ || once_->done.load();
}

}  // namespace caseloom::shell
