// The grant check for any command name, window label and origin (NUL bytes included), with the
// program's embedded grants: a refusal names the command, and a call allowed from a label other
// than "main" or an origin other than the embedded one is a fault.
#include "fuzz_input.hpp"
#include "shell/core/grants.hpp"
#include "shell/core/origin.hpp"
#include "shell/core/scopes.hpp"
#include "src/context/app_context.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace caseloom;
    static const shell::AppContext context = context::build_app_context();
    // name \n label \n origin
    const auto [name, rest] = fuzz::split_once(fuzz::as_text(data, size), '\n');
    const auto [label, origin] = fuzz::split_once(rest, '\n');
    const shell::CallSource source{std::string(label), std::string(label), std::string(origin)};
    const auto checked = shell::check_call(context.grants, name, source);
    if (!checked) {
        fuzz::require(checked.error() == "Command " + std::string(name) + " not allowed by ACL");
        return 0;
    }
    if (!checked->empty()) {
        fuzz::require(label == "main" && shell::is_embedded_origin(origin));
        static_cast<void>(shell::scopes_for(context.grants, name, *checked));
    }
    return 0;
}
