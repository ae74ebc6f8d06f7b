#pragma once
// Semantic versions ("major.minor.patch[-pre-release][+build]").
#include "platform/result.hpp"

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace caseloom::shell {

struct SemanticVersion {
    std::uint64_t major = 0;
    std::uint64_t minor = 0;
    std::uint64_t patch = 0;
    std::string pre_release;  // empty when there is none
    std::string build;        // empty when there is none

    bool operator==(const SemanticVersion&) const = default;
};

// The version, or a description of what is wrong with `text`.
result<SemanticVersion> parse_semantic_version(std::string_view text);

}  // namespace caseloom::shell
