#pragma once
// The support folder, by its path: the collection and the delayed check both write there.
#include "platform/result.hpp"

#include <expected>
#include <string>

namespace caseloom {

struct SupportFolder {
    std::string path;
    // Whether the path was a link when the collection made or accepted the folder.
    bool was_link;

    // Fails where the path has become a link since: nothing is copied or removed through it.
    result<void> writable() const;
};

}  // namespace caseloom
