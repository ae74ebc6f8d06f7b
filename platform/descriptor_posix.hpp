#pragma once
// An owned file descriptor of the POSIX sources, closed when it goes.
#include "platform/handle.hpp"

#include <unistd.h>

namespace caseloom::platform {

using Descriptor = Handle<int, ::close, -1>;

}  // namespace caseloom::platform
