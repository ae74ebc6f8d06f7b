#include "src/commands/version_order.hpp"

#include <algorithm>
#include <charconv>
#include <optional>

namespace caseloom {
namespace {

// ASCII digits alone, at least one, within 32 bits.
std::optional<std::uint32_t> read_u32_digits(std::string_view digits) {
    std::uint32_t value = 0;
    const char* end = digits.data() + digits.size();
    const auto [stop, error] = std::from_chars(digits.data(), end, value);
    if (error != std::errc{} || stop != end) return std::nullopt;
    return value;
}

}  // namespace

VersionKey version_sort_key(std::string_view version) {
    const std::string_view first = version.substr(0, version.find('.'));
    if (first.empty()) return VersionKey::unrecognised();

    if (first.size() >= 4 && first.front() == '2') {
        // Year-like: either the whole component is the year or the version is unrecognised;
        // the release test is not tried.
        const auto year = read_u32_digits(first);
        return year ? VersionKey::year(*year) : VersionKey::unrecognised();
    }

    if (first.front() == 'R') {
        std::string_view number = first.substr(1);
        if (number.starts_with('+')) number.remove_prefix(1);
        // from_chars reads no sign itself, so "-25", "++25" and " 25" fail here.
        const auto release = read_u32_digits(number);
        return release ? VersionKey::release(*release) : VersionKey::unrecognised();
    }

    return VersionKey::unrecognised();
}

void sort_installations_by_version(std::vector<ZtlInstallation>& installations) {
    std::ranges::stable_sort(installations, sorts_before, [](const ZtlInstallation& installation) {
        return version_sort_key(installation.version);
    });
}

}  // namespace caseloom
