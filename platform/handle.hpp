#pragma once
// One owning handle for every C resource: a pointer or a descriptor with the function that
// releases it, released once when the handle goes. GLib objects, Brotli states, DIR streams and
// file descriptors all use it.
//
// `Release` is any function that takes the value, also one taking void* (g_free,
// g_object_unref). `Invalid` is the value that owns nothing: nullptr for pointers, and -1 for
// descriptors, where 0 is a real one.
#include <type_traits>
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
    T operator->() const requires std::is_pointer_v<T> { return value_; }
    explicit operator bool() const { return value_ != Invalid; }
    // Gives up ownership without releasing.
    T release() { return std::exchange(value_, Invalid); }
    void reset(T value = Invalid) {
        const T old = std::exchange(value_, value);
        if (old != Invalid) Release(old);
    }
    // Releases what it holds and lends its slot to a C call that fills it in, as a GError** is.
    T* put() {
        reset();
        return &value_;
    }

  private:
    T value_ = Invalid;
};

}  // namespace caseloom::platform
