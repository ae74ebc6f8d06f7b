#include "src/commands/folder_copy.hpp"

#include "platform/paths.hpp"

namespace caseloom {
namespace {

// Copies the entries of `source` into the open `destination`; `copy` is the folder that the
// whole copy writes into.
result<void> copy_entries(const std::string& source, const platform::Folder& destination,
                          const platform::FileIdentity& copy) {
    auto entries = platform::list_dir(source);
    if (!entries) return std::unexpected(std::move(entries.error()));
    for (const auto& entry : *entries) {
        // The raw file name, not its display text, so names that are not valid text survive.
        const std::string name = platform::last_component(entry.path);
        if (!entry.is_dir) {
            if (auto copied = destination.copy_file_in(entry.path, name); !copied) return copied;
            continue;
        }
        // The copy itself, when it lies inside the source: entering it would copy without end.
        if (platform::identity_of(entry.path) == copy) continue;
        auto folder = destination.create_child(name);
        if (!folder) return std::unexpected(std::move(folder.error()));
        if (auto copied = copy_entries(entry.path, *folder, copy); !copied) return copied;
    }
    return {};
}

}  // namespace

result<void> copy_dir_recursive(const std::string& source, const std::string& destination) {
    if (auto created = platform::create_dir_all(destination); !created) return created;
    auto folder = platform::Folder::open(destination);
    if (!folder) return std::unexpected(std::move(folder.error()));
    return copy_entries(source, *folder, folder->identity());
}

result<void> copy_dir_recursive(const std::string& source, const platform::Folder& parent,
                                const std::string& name) {
    auto folder = parent.create_child(name);
    if (!folder) return std::unexpected(std::move(folder.error()));
    return copy_entries(source, *folder, folder->identity());
}

}  // namespace caseloom
