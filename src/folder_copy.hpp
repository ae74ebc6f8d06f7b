#pragma once
// Copying a folder tree into another folder, merging with what is there.
#include "platform/result.hpp"

#include <expected>
#include <string>

namespace caseloom {

// Creates `destination` with all missing parents (an existing folder, or a link to one, is
// accepted), then copies every entry of `source` into it: real sub-folders recursively into
// folders of the same name (created alike), everything else (links to folders included) as a
// file. A destination inside the source is not entered when the walk reaches it, so the copy
// never copies itself. The first failure at any level ends the whole copy and is returned; what
// was copied before stays.
result<void> copy_dir_recursive(const std::string& source, const std::string& destination);

}  // namespace caseloom
