#pragma once
// One owning handle for every C resource: a pointer or a descriptor with the function that
// releases it, released once when the handle goes. GLib objects, Brotli states, DIR streams and
// file descriptors all use it.
#include <utility>

namespace caseloom::platform {

template <class T, auto Release, T Invalid = T{}>
class Handle {
  public:
    Handle() = default;
    explicit Handle(T value) : value_(value) {}
    Handle(Handle&& other) noexcept : value_(std::exchange(other.value_, Invalid)) {}
    Handle& operator=(Handle&& other) noexcept {
        if (this != &other) reset(std::exchange(other.value_, Invalid));
        return *this;
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    ~Handle() { reset(); }

    T get() const { return value_; }
    explicit operator bool() const { return value_ != Invalid; }
    // Gives up ownership without releasing.
    T release() { return std::exchange(value_, Invalid); }
    void reset(T value = Invalid) {
        if (value_ != Invalid) Release(value_);
        value_ = value;
    }

  private:
    T value_ = Invalid;
};

}  // namespace caseloom::platform
