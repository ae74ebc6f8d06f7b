#pragma once
// Copying a folder tree into another folder, merging with what is there.
#include "platform/files.hpp"
#include "platform/result.hpp"

#include <expected>
#include <string>

namespace caseloom {

// Creates `destination` with all missing parents, then copies every entry of `source` into it:
// real sub-folders recursively, everything else (links to folders included) as a file. A
// destination inside the source is not entered when the walk reaches it, so the copy never
// copies itself. The first failure at any level ends the whole copy and is returned; what was
// copied before stays.
result<void> copy_dir_recursive(const std::string& source, const std::string& destination);

// The same into the sub-folder `name` of the open folder `parent`, created when missing; an
// entry of that name that is no real folder (a link among them) fails as a file in the way.
result<void> copy_dir_recursive(const std::string& source, const platform::Folder& parent,
                                const std::string& name);

}  // namespace caseloom
