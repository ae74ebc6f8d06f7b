#pragma once
// Placing keys into the slots of the asset table's perfect-hash index.
#include "platform/result.hpp"
#include "shell/core/asset_index.hpp"

#include <cstdint>
#include <expected>
#include <string>
#include <vector>

namespace caseloom::asset_gen {

struct PerfectHash {
    std::uint64_t hash_key = 0;
    std::vector<shell::DisplacementPair> displacements;
    std::vector<std::size_t> slot_to_key;  // the key index held by each slot
};

// Keys per displacement pair: a few per pair keeps the search short.
inline constexpr std::size_t keys_per_pair = 5;

// An index for `keys` (distinct, at least one). Hash keys are tried in a fixed order, so the same
// key set always gives the same index.
result<PerfectHash> build_perfect_hash(const std::vector<std::string>& keys);

}  // namespace caseloom::asset_gen
