/*
 * Holds a stdio stream's POSIX lock from construction until destruction.
 */
#include "platform/stream_lock.hpp"

namespace caseloom::platform {

StreamLock::StreamLock(std::FILE* stream) : stream_(stream) {
    flockfile(stream_);
}

StreamLock::~StreamLock() {
    funlockfile(stream_);
}

}  // namespace caseloom::platform
