#pragma once
// The records that cross between the page and the backend, and their JSON forms.
#include "platform/result.hpp"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace caseloom {

enum class LaunchType : std::uint8_t { ZTL, CFServer, CFClient };

std::string_view long_label(LaunchType type);   // "Zantrel", "Crewfarm Server", "Crewfarm Client"
std::string_view short_label(LaunchType type);  // "ZTL", "CF Server", "CF Client"
std::string_view json_name(LaunchType type);    // "ZTL", "CFServer", "CFClient"

struct ZtlInstallation {
    std::string version;
    std::string executable_path;
    std::string app_data_path;
    LaunchType launch_type;

    bool operator==(const ZtlInstallation&) const = default;
};

struct CollectResult {
    std::string message_part1;
    std::string folder_name;
    std::string message_part2;

    bool operator==(const CollectResult&) const = default;
};

// Writers: compact JSON, members in field order, appended straight to `out`.
void write_launch_type_field(std::string& out, LaunchType type);
void write_installation_json(const ZtlInstallation& installation, std::string& out);
std::string write_installations_json(const std::vector<ZtlInstallation>& installations);
std::string write_collect_result_json(CollectResult result);

// Readers: each yields its value or the first failure's text.
enum class InstallationField { version, executable_path, app_data_path, launch_type };
std::optional<InstallationField> installation_field_from_key(std::string_view key);
std::string_view installation_expected_text();  // "struct ZtlInstallation"

result<LaunchType> launch_type_from_name(std::string_view name, const nlohmann::json* value);
result<ZtlInstallation> read_installation_array(const nlohmann::json& array);
result<ZtlInstallation> read_installation_json(const nlohmann::json& value);

// The text that names a JSON value's kind in reading errors: "null", "integer `5`", "map"…
std::string json_kind_text(const nlohmann::json& value);

}  // namespace caseloom
