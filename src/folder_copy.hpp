#pragma once
// Copying a folder tree into another folder, merging with what is there.
#include "platform/result.hpp"

#include <expected>
#include <filesystem>
#include <string>

namespace caseloom {

// Creates `destination` with all missing parents, then copies every entry of `source` into it:
// real sub-folders recursively, everything else (links to folders included) as a file. The first
// failure at any level ends the whole copy and is returned; what was copied before stays.
result<void> copy_dir_recursive(const std::filesystem::path& source,
                                const std::filesystem::path& destination);

}  // namespace caseloom
