/*
 * Builds a perfect-hash index over asset key strings by trying hash keys in a fixed order until
 * one gives every key its own slot. For each candidate, build_perfect_hash hashes all keys.
 * try_place then groups the hashes into buckets of about keys_per_pair and searches each bucket's
 * displacement pair, largest bucket first, filling the shared slot_to_key table. A failed
 * placement discards the whole index, and the next candidate is tried.
 */
#include "tools/asset_gen/perfect_hash.hpp"

#include <algorithm>
#include <numeric>

namespace caseloom::asset_gen {
namespace {

// splitmix64: a fixed, well-spread sequence of candidate hash keys.
std::uint64_t next_candidate(std::uint64_t& state) {
    // Each call advances `state`, so starting from the same state always yields the same
    // candidates.
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// Places every bucket with `hashes` under `hash_key`, largest bucket first; false when one bucket
// finds no displacement that puts all of its keys into free, distinct slots.
bool try_place(const std::vector<shell::KeyHash>& hashes, PerfectHash& index) {
    const auto count = static_cast<std::uint32_t>(hashes.size());
    // One bucket per displacement pair, rounded up: 12 keys give (12 + 4) / 5 = 3 buckets.
    const std::size_t pair_count = (hashes.size() + keys_per_pair - 1) / keys_per_pair;
    std::vector<std::vector<std::size_t>> buckets(pair_count);
    for (std::size_t k = 0; k < hashes.size(); ++k) buckets[hashes[k].g % pair_count].push_back(k);
    std::vector<std::size_t> order(pair_count);
    std::iota(order.begin(), order.end(), 0);
    // Larger buckets are harder to fit, so they go first while most slots are still free. Stable
    // sorting keeps equal-sized buckets in index order, which keeps the result repeatable.
    std::ranges::stable_sort(
        order, [&](std::size_t a, std::size_t b) { return buckets[a].size() > buckets[b].size(); });

    index.displacements.assign(pair_count, {0, 0});
    constexpr std::size_t empty = SIZE_MAX;
    index.slot_to_key.assign(count, empty);
    std::vector<std::uint32_t> slots;
    for (const std::size_t bucket : order) {
        if (buckets[bucket].empty()) continue;
        bool placed = false;
        for (std::uint32_t d1 = 0; d1 < count && !placed; ++d1) {
            for (std::uint32_t d2 = 0; d2 < count && !placed; ++d2) {
                slots.clear();
                for (const std::size_t k : buckets[bucket]) {
                    const std::uint32_t slot = shell::slot_of(hashes[k], {d1, d2}, count);
                    // A slot taken by an earlier bucket, or already chosen within this bucket,
                    // ends this pair early. The size check below then rejects the pair.
                    if (index.slot_to_key[slot] != empty || std::ranges::count(slots, slot)) break;
                    slots.push_back(slot);
                }
                if (slots.size() != buckets[bucket].size()) continue;
                for (std::size_t i = 0; i < slots.size(); ++i) {
                    index.slot_to_key[slots[i]] = buckets[bucket][i];
                }
                index.displacements[bucket] = {d1, d2};
                placed = true;
            }
        }
        if (!placed) return false;
    }
    return true;
}

}  // namespace

result<PerfectHash> build_perfect_hash(const std::vector<std::string>& keys) {
    // The empty check also keeps try_place from taking a remainder by a bucket count of zero.
    if (keys.empty()) return std::unexpected(std::string("no keys to index"));
    std::uint64_t state = 0;
    for (int attempt = 0; attempt < 1000; ++attempt) {
        PerfectHash index;
        index.hash_key = next_candidate(state);
        std::vector<shell::KeyHash> hashes;
        for (const auto& key : keys) hashes.push_back(shell::hash_asset_key(key, index.hash_key));
        if (try_place(hashes, index)) return index;
    }
    return std::unexpected(std::string("no perfect hash found for the asset keys"));
}

}  // namespace caseloom::asset_gen
