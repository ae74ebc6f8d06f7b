// The version sort key of any version text, and the newest-first order of any list of them: a
// strict weak order, so sorting is stable and keeps every record.
#include "fuzz_input.hpp"
#include "src/commands/version_order.hpp"

#include <algorithm>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace caseloom;
    std::vector<ZtlInstallation> installations;
    std::string_view rest = fuzz::as_text(data, size);
    while (!rest.empty() && installations.size() < 64) {
        const auto [version, after] = fuzz::split_once(rest, '\n');
        const VersionKey key = version_sort_key(version);
        fuzz::require(!sorts_before(key, key));
        fuzz::require(key.kind != VersionKey::Kind::Unrecognised || key.number == 0);
        installations.push_back(
            {std::string(version), std::to_string(installations.size()), "", LaunchType::ZTL});
        rest = after;
    }
    auto sorted = installations;
    sort_installations_by_version(sorted);
    fuzz::require(sorted.size() == installations.size());
    fuzz::require(std::ranges::is_sorted(sorted, [](const auto& a, const auto& b) {
        return sorts_before(version_sort_key(a.version), version_sort_key(b.version));
    }));
    return 0;
}
