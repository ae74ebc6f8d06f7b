#pragma once
// The newest-first order of installations: year versions (2024), then release versions (R25),
// each larger number first, then everything else in the order found.
#include "src/commands/records.hpp"

#include <cstdint>
#include <string_view>
#include <vector>

namespace caseloom {

struct VersionKey {
    enum class Kind : std::uint8_t { Year, Release, Unrecognised };

    Kind kind;
    std::uint32_t number;  // 0 for Unrecognised, so all unrecognised keys are equal

    static constexpr VersionKey year(std::uint32_t n) { return {Kind::Year, n}; }
    static constexpr VersionKey release(std::uint32_t n) { return {Kind::Release, n}; }
    static constexpr VersionKey unrecognised() { return {Kind::Unrecognised, 0}; }

    bool operator==(const VersionKey&) const = default;
};

// True when `a` stands for a newer version than `b` and so comes first.
constexpr bool sorts_before(VersionKey a, VersionKey b) {
    if (a.kind != b.kind) return a.kind < b.kind;
    return a.kind != VersionKey::Kind::Unrecognised && a.number > b.number;
}

// Reads the version's first component (the text before its first ".") in place.
VersionKey version_sort_key(std::string_view version);

// Stable: records with equal keys keep their order.
void sort_installations_by_version(std::vector<ZtlInstallation>& installations);

}  // namespace caseloom
