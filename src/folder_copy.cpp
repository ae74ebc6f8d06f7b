#include "src/folder_copy.hpp"
#include "platform/result.hpp"

#include "platform/files.hpp"
#include "platform/paths.hpp"

namespace caseloom {
namespace {

// Copies the entries of `source` into the existing folder `destination`; `copy` is the folder
// that the whole copy writes into. Each listing is read whole before anything below it is
// entered, so no folder stays open while the copy goes deeper.
result<void> copy_entries(const std::string& source, const std::string& destination,
                          const platform::FileIdentity& copy) {
    auto entries = platform::list_dir(source);
    if (!entries) return std::unexpected(std::move(entries.error()));
    for (const auto& entry : *entries) {
        // The raw file name, not its display text, so names that are not valid text survive.
        const std::string target =
            platform::join_path(destination, platform::last_component(entry.path));
        if (!entry.is_dir) {
            if (auto copied = platform::copy_file(entry.path, target); !copied) return copied;
            continue;
        }
        // The copy itself, when it lies inside the source: entering it would copy without end.
        if (platform::identity_of(entry.path) == copy) continue;
        if (auto created = platform::create_dir_all(target); !created) return created;
        if (auto copied = copy_entries(entry.path, target, copy); !copied) return copied;
    }
    return {};
}

}  // namespace

result<void> copy_dir_recursive(const std::string& source, const std::string& destination) {
    if (auto created = platform::create_dir_all(destination); !created) return created;
    auto copy = platform::identity_of(destination);
    if (!copy) return std::unexpected(std::move(copy.error()));
    return copy_entries(source, destination, *copy);
}

}  // namespace caseloom
