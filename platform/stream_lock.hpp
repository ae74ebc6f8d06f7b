#pragma once
// The lock of one stdio stream, held for a whole line: other stdio writers (the harness's own
// lines too) see either all of it or none of it, in the order written. Each system's is its own.
#include <cstdio>

namespace caseloom::platform {

class StreamLock {
  public:
    explicit StreamLock(std::FILE* stream);
    ~StreamLock();
    StreamLock(const StreamLock&) = delete;
    StreamLock& operator=(const StreamLock&) = delete;

  private:
    std::FILE* stream_;
};

}  // namespace caseloom::platform
