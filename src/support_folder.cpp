/*
 * A folder recorded as a link is accepted as it is; otherwise writable() returns whatever
 * expect_no_link reports for the path now.
 */
#include "src/support_folder.hpp"

#include "platform/files.hpp"

namespace caseloom {

result<void> SupportFolder::writable() const {
    if (was_link) return {};
    return platform::expect_no_link(path);
}

}  // namespace caseloom
