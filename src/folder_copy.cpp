#include "src/folder_copy.hpp"
#include "platform/result.hpp"

#include "platform/files.hpp"
#include "platform/paths.hpp"

namespace caseloom {

result<void> copy_dir_recursive(const std::filesystem::path& source,
                                const std::filesystem::path& destination) {
    if (auto created = platform::create_dir_all(destination); !created) return created;
    auto entries = platform::list_dir(source);
    if (!entries) return std::unexpected(std::move(entries.error()));
    for (const auto& entry : *entries) {
        // The raw file name, not its display text, so names that are not valid text survive.
        const std::filesystem::path target =
            platform::join_path(destination.native(), entry.path.filename().native());
        auto copied = entry.is_dir ? copy_dir_recursive(entry.path, target)
                                   : platform::copy_file(entry.path, target);
        if (!copied) return copied;
    }
    return {};
}

}  // namespace caseloom
