#pragma once
// One command call from a page, with its answer given exactly once from any thread.
#include "shell/core/shell_handle.hpp"

#include <nlohmann/json.hpp>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace caseloom::shell {

using Bytes = std::vector<std::uint8_t>;
using Payload = std::variant<nlohmann::json, Bytes>;

// Who made the call.
struct CallSource {
    std::string window_label;   // "main"
    std::string webview_label;  // "main"
    std::string origin;         // the page's origin, e.g. "caseloom://localhost"
};

// The answer: resolve carries a JSON text, reject a JSON value (written as text too).
struct Answer {
    enum class Kind { resolve, reject } kind;
    std::string json_text;
};

using AnswerSink = std::move_only_function<void(Answer)>;

class Call {
  public:
    Call(std::string name, Payload payload, CallSource source, ShellHandle handle, AnswerSink sink);
    Call(Call&&) noexcept = default;
    Call& operator=(Call&&) noexcept = default;
    ~Call();

    const std::string& name() const { return name_; }
    const Payload& payload() const { return payload_; }
    const CallSource& source() const { return source_; }
    const ShellHandle& handle() const { return handle_; }

    bool has_bytes() const { return std::holds_alternative<Bytes>(payload_); }
    // The JSON arguments, or null for a bytes payload.
    const nlohmann::json& args() const;

    // Each answers once; later answers are ignored. Safe from any thread.
    void resolve(std::string json_text);
    void reject(const nlohmann::json& value);
    void reject_text(std::string_view text);  // a JSON string rejection: the usual error
    bool answered() const;

  private:
    void answer(Answer answer);

    std::string name_;
    Payload payload_;
    CallSource source_;
    ShellHandle handle_;
    // Shared with nothing; a unique_ptr so the call stays movable with an atomic flag inside.
    struct Once {
        std::atomic<bool> done{false};
        AnswerSink sink;
    };
    std::unique_ptr<Once> once_;
};

}  // namespace caseloom::shell
