// The installation record readers on any JSON text: a record read back from what the writer
// makes of it is the same record.
#include "fuzz_input.hpp"
#include "shell/core/json_read.hpp"
#include "src/commands/records.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace caseloom;
    const auto value = shell::json::read(fuzz::as_text(data, size));
    if (!value) return 0;
    static_cast<void>(json_kind_text(*value));
    if (value->is_array()) static_cast<void>(read_installation_array(*value));
    if (value->is_string()) {
        static_cast<void>(launch_type_from_name(value->get_ref<const std::string&>(), nullptr));
    }
    const auto installation = read_installation_json(*value);
    if (!installation) return 0;
    std::string written;
    write_installation_json(*installation, written);
    const auto again = shell::json::read(written);
    fuzz::require(again.has_value());
    const auto reread = read_installation_json(*again);
    fuzz::require(reread.has_value() && *reread == *installation);
    return 0;
}
