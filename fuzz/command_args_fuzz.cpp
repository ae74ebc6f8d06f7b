// The arguments of collect_data_and_launch_app decoded from any JSON text: a value or an
// argument error, and a rejection when the call goes unanswered.
#include "fuzz_input.hpp"
#include "no_events.hpp"
#include "shell/core/call.hpp"
#include "shell/core/json_read.hpp"
#include "shell/core/origin.hpp"
#include "shell/core/runtime.hpp"
#include "src/commands/command_args.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace caseloom;
    static shell::Runtime runtime(1);
    static const auto events = std::make_shared<fuzz::NoEvents>();
    const auto value = shell::json::read(fuzz::as_text(data, size));
    if (!value) return 0;
    shell::Call call("collect_data_and_launch_app", *value,
                     shell::CallSource{"main", "main", std::string(shell::embedded_origin)},
                     shell::ShellHandle(events, runtime), [](shell::Answer) {});
    const auto installation = decode_installation_arg(call);
    const auto target = decode_target_path_arg(call);
    fuzz::require(installation.has_value() || !installation.error().empty());
    fuzz::require(target.has_value() || !target.error().empty());
    return 0;
}
