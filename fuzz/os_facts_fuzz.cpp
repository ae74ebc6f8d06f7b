// The system's facts as the os plug-in reads them: any /etc/os-release text gives a version or
// none, and whatever bytes the facts hold, the page script carries them as one JSON object and
// each fact's command answers once with a JSON string, invalid UTF-8 replaced by U+FFFD.
// Input: the os-release text and, after a NUL, the processor architecture.
#include "fuzz_input.hpp"
#include "no_events.hpp"
#include "platform/utf8.hpp"
#include "shell/core/grants.hpp"
#include "shell/core/json_read.hpp"
#include "shell/core/origin.hpp"
#include "shell/core/runtime.hpp"
#include "shell/services/os_release.hpp"
#include "shell/services/plugin.hpp"

#include <nlohmann/json.hpp>

namespace {

using namespace caseloom;

// The JSON object in the page script, between the freeze call's parentheses.
nlohmann::json script_facts(std::string_view script) {
    constexpr std::string_view open = "Object.freeze(";
    const std::size_t from = script.find(open);
    fuzz::require(from != std::string_view::npos);
    const std::size_t begin = from + open.size();
    const std::size_t end = script.find("),\n", begin);
    fuzz::require(end != std::string_view::npos);
    const std::string_view json = script.substr(begin, end - begin);
    fuzz::require(platform::is_valid_utf8(json));
    auto facts = shell::json::read(json);
    fuzz::require(facts.has_value() && facts->is_object());
    return *facts;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static shell::Runtime runtime(1);
    static const auto events = std::make_shared<fuzz::NoEvents>();
    static const shell::Grants grants;
    const auto [os_release, arch] = fuzz::split_once(fuzz::as_text(data, size), '\0');

    const auto version = shell::services::os_release_version(os_release);
    if (version) fuzz::require(!version->empty() && version->find('\n') == std::string::npos);
    static const shell::services::OsFacts system = shell::services::read_os_facts();
    shell::services::OsFacts facts = system;
    facts.version = version.value_or("the kernel's release");
    facts.arch = std::string(arch);
    const shell::services::Plugin plugin = shell::services::os_plugin(facts);

    const nlohmann::json shown = script_facts(plugin.page_script);
    fuzz::require(shown.at("version") == platform::to_valid_utf8(facts.version));
    fuzz::require(shown.at("arch") == platform::to_valid_utf8(facts.arch));

    shell::services::ServiceHost host;
    const auto server = plugin.setup({host, grants, nullptr});
    fuzz::require(server.has_value());
    for (const auto& [command, fact] :
         {std::pair{"version", &facts.version}, std::pair{"arch", &facts.arch}}) {
        int answers = 0;
        std::string text;
        shell::Call call(std::string("plugin:os|") + command, nlohmann::json::object(),
                         shell::CallSource{"main", "main", std::string(shell::embedded_origin)},
                         shell::ShellHandle(events, runtime), [&](shell::Answer answer) {
                             ++answers;
                             fuzz::require(answer.kind == shell::Answer::Kind::resolve);
                             text = std::move(answer.json_text);
                         });
        fuzz::require((*server)(command, call) && answers == 1);
        fuzz::require(platform::is_valid_utf8(text));
        const auto answered = shell::json::read(text);
        fuzz::require(answered && *answered == platform::to_valid_utf8(*fact));
    }
    return 0;
}
