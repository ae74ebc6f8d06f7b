#include "platform/stream_lock.hpp"

#include <fcntl.h>
#include <io.h>

namespace caseloom::platform {

StreamLock::StreamLock(std::FILE* stream) : stream_(stream) {
    // Binary mode: a line ends in "\n" alone, as it does on every other system.
    static const bool binary = [] {
        ::_setmode(::_fileno(stdout), _O_BINARY);
        ::_setmode(::_fileno(stderr), _O_BINARY);
        return true;
    }();
    (void)binary;
    ::_lock_file(stream_);
}

StreamLock::~StreamLock() {
    ::_unlock_file(stream_);
}

}  // namespace caseloom::platform
