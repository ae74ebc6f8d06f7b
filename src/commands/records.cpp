/*
 * Turns installation records and collection results into compact JSON text and reads installation
 * records back from parsed nlohmann JSON. The three label tables are indexed by a LaunchType's
 * numeric value. Writers build the text by hand through append_member. Readers accept an
 * installation either as a four-element array or as an object, and a launch type either as a bare
 * name or as a single-key map. Each reader stops at the first failure and returns its text, built
 * with json_kind_text.
 */
#include "src/commands/records.hpp"

#include "shell/core/json_text.hpp"

#include <nlohmann/json.hpp>

#include <array>

namespace caseloom {
namespace {

// Indexed by the enum's value (ZTL 0, CFServer 1, CFClient 2), so each table must list its labels
// in the enum's order.
constexpr std::array<std::string_view, 3> long_labels{"Zantrel", "Crewfarm Server",
                                                      "Crewfarm Client"};
constexpr std::array<std::string_view, 3> short_labels{"ZTL", "CF Server", "CF Client"};
constexpr std::array<std::string_view, 3> json_names{"ZTL", "CFServer", "CFClient"};

std::size_t index_of(LaunchType type) {
    return static_cast<std::size_t>(type);
}

// Writes one `"key":"value"` member; callers add the commas and braces around it.
void append_member(std::string& out, std::string_view key, std::string_view value) {
    shell::json::append_string(out, key);
    out.push_back(':');
    shell::json::append_string(out, value);
}

// For example, the number 5 read where text is wanted gives "invalid type: integer `5`, expected a
// string".
std::unexpected<std::string> invalid_type(const nlohmann::json& value, std::string_view expected) {
    return std::unexpected("invalid type: " + json_kind_text(value) + ", expected " +
                           std::string(expected));
}

result<std::string> read_text(const nlohmann::json& value) {
    if (!value.is_string()) return invalid_type(value, "a string");
    return value.get<std::string>();
}

// Accepts "CFServer" as well as {"CFServer": null}; an empty or multi-key map is rejected before
// any name is looked at.
result<LaunchType> read_launch_type(const nlohmann::json& value) {
    if (value.is_string())
        return launch_type_from_name(value.get_ref<const std::string&>(), nullptr);
    if (value.is_object()) {
        if (value.size() != 1)
            return std::unexpected(
                std::string("invalid value: map, expected map with a single key"));
        // The only member's key names the variant, and its value is passed on so that
        // launch_type_from_name can require it to be null.
        const auto member = value.items().begin();
        return launch_type_from_name(member.key(), &member.value());
    }
    return invalid_type(value, "string or map");
}

}  // namespace

std::string_view long_label(LaunchType type) {
    return long_labels[index_of(type)];
}
std::string_view short_label(LaunchType type) {
    return short_labels[index_of(type)];
}
std::string_view json_name(LaunchType type) {
    return json_names[index_of(type)];
}

void write_launch_type_field(std::string& out, LaunchType type) {
    append_member(out, "launch_type", json_name(type));
}

void write_installation_json(const ZtlInstallation& installation, std::string& out) {
    out.push_back('{');
    append_member(out, "version", installation.version);
    out.push_back(',');
    append_member(out, "executable_path", installation.executable_path);
    out.push_back(',');
    append_member(out, "app_data_path", installation.app_data_path);
    out.push_back(',');
    write_launch_type_field(out, installation.launch_type);
    out.push_back('}');
}

// Elements are separated by commas with no spaces; an empty vector gives "[]".
std::string write_installations_json(const std::vector<ZtlInstallation>& installations) {
    std::string out;
    out.push_back('[');
    for (std::size_t i = 0; i < installations.size(); ++i) {
        if (i != 0) out.push_back(',');
        write_installation_json(installations[i], out);
    }
    out.push_back(']');
    return out;
}

// The fixed part (three quoted keys, six quotes around the values, colons, commas and braces) is
// 56 bytes, so 64 covers it unless escaping lengthens the texts.
std::string write_collect_result_json(CollectResult result) {
    std::string out;
    out.reserve(result.message_part1.size() + result.folder_name.size() +
                result.message_part2.size() + 64);
    out.push_back('{');
    append_member(out, "message_part1", result.message_part1);
    out.push_back(',');
    append_member(out, "folder_name", result.folder_name);
    out.push_back(',');
    append_member(out, "message_part2", result.message_part2);
    out.push_back('}');
    return out;
}

// Keys are matched exactly and case-sensitively; any other key yields nothing and is skipped by
// read_installation_json.
std::optional<InstallationField> installation_field_from_key(std::string_view key) {
    if (key == "version") return InstallationField::version;
    if (key == "executable_path") return InstallationField::executable_path;
    if (key == "app_data_path") return InstallationField::app_data_path;
    if (key == "launch_type") return InstallationField::launch_type;
    return std::nullopt;
}

std::string_view installation_expected_text() {
    return "struct ZtlInstallation";
}

// `value` is null for the bare-string form. The name is checked first, so an unknown name is
// reported even when its value is also wrong. A map value other than JSON null gives "invalid
// type: …, expected unit".
result<LaunchType> launch_type_from_name(std::string_view name, const nlohmann::json* value) {
    std::optional<LaunchType> type;
    for (std::size_t i = 0; i < json_names.size(); ++i)
        if (name == json_names[i]) type = static_cast<LaunchType>(i);
    if (!type)
        return std::unexpected("unknown variant `" + std::string(name) +
                               "`, expected one of `ZTL`, `CFServer`, `CFClient`");
    if (value != nullptr && !value->is_null()) return invalid_type(*value, "unit");
    return *type;
}

// Elements are checked front to back, so a bad early element is reported before a short length.
// For example, ["a", 5] reports "invalid type: integer `5`", while ["a","b","c"] reports "invalid
// length 3". A fifth element is never inspected: five valid-looking elements give "invalid length
// 5, expected fewer elements in array".
result<ZtlInstallation> read_installation_array(const nlohmann::json& array) {
    const std::size_t count = array.size();
    const auto too_short = [&] {
        return std::unexpected("invalid length " + std::to_string(count) +
                               ", expected struct ZtlInstallation with 4 elements");
    };
    ZtlInstallation installation{};
    // Listed in field order, so position i in the array fills the i-th text field.
    std::string* texts[] = {&installation.version, &installation.executable_path,
                            &installation.app_data_path};
    for (std::size_t i = 0; i < 3; ++i) {
        if (i >= count) return too_short();
        auto text = read_text(array[i]);
        if (!text) return std::unexpected(std::move(text.error()));
        *texts[i] = std::move(*text);
    }
    if (count < 4) return too_short();
    auto type = read_launch_type(array[3]);
    if (!type) return std::unexpected(std::move(type.error()));
    installation.launch_type = *type;
    if (count > 4)
        return std::unexpected("invalid length " + std::to_string(count) +
                               ", expected fewer elements in array");
    return installation;
}

// In the object form, unknown keys are ignored and each key appears at most once. Members are
// parsed before anything is checked for absence, so a bad member's error wins over a missing
// field.
result<ZtlInstallation> read_installation_json(const nlohmann::json& value) {
    if (value.is_array()) return read_installation_array(value);
    if (!value.is_object()) return invalid_type(value, installation_expected_text());

    ZtlInstallation installation{};
    bool seen[4] = {false, false, false, false};
    // nlohmann's object keeps its keys sorted by byte, which is the visiting order we need.
    for (const auto& [key, member] : value.items()) {
        const auto field = installation_field_from_key(key);
        if (!field) continue;
        // The enum value doubles as the index into both `seen` and `targets`; launch_type (3)
        // never reaches `targets`, which has only three entries.
        const auto index = static_cast<std::size_t>(*field);
        if (*field == InstallationField::launch_type) {
            auto type = read_launch_type(member);
            if (!type) return std::unexpected(std::move(type.error()));
            installation.launch_type = *type;
        } else {
            auto text = read_text(member);
            if (!text) return std::unexpected(std::move(text.error()));
            std::string* targets[] = {&installation.version, &installation.executable_path,
                                      &installation.app_data_path};
            *targets[index] = std::move(*text);
        }
        seen[index] = true;
    }
    constexpr std::string_view names[] = {"version", "executable_path", "app_data_path",
                                          "launch_type"};
    // Missing fields are reported in field order. For example, {"version":"x"} gives "missing
    // field `executable_path`".
    for (std::size_t i = 0; i < 4; ++i)
        if (!seen[i]) return std::unexpected("missing field `" + std::string(names[i]) + "`");
    return installation;
}

// Signed and unsigned integers are separate JSON kinds and are printed through their own types.
// For example, -3 gives "integer `-3`". Floats use the library's own text, and strings are quoted
// with control characters escaped.
std::string json_kind_text(const nlohmann::json& value) {
    switch (value.type()) {
        case nlohmann::json::value_t::null:
            return "null";
        case nlohmann::json::value_t::boolean:
            return value.get<bool>() ? "boolean `true`" : "boolean `false`";
        case nlohmann::json::value_t::number_integer:
            return "integer `" + std::to_string(value.get<std::int64_t>()) + "`";
        case nlohmann::json::value_t::number_unsigned:
            return "integer `" + std::to_string(value.get<std::uint64_t>()) + "`";
        case nlohmann::json::value_t::number_float:
            return "floating point `" + value.dump() + "`";
        case nlohmann::json::value_t::string:
            return "string " +
                   shell::json::quote_escaping_controls(value.get_ref<const std::string&>());
        case nlohmann::json::value_t::array:
            return "sequence";
        case nlohmann::json::value_t::object:
            return "map";
        default:
            return "unknown";
    }
}

}  // namespace caseloom
