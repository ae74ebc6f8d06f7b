#pragma once
// GLib's owned values as Handles: an object reference, an error, memory from GLib's allocator
// (strings and decoded bytes), a byte buffer and a variant.
#include "platform/handle.hpp"

#include <glib-object.h>

namespace caseloom::shell::services {

template <class T>
using GObjectPtr = platform::Handle<T*, g_object_unref>;
using GErrorPtr = platform::Handle<GError*, g_error_free>;
template <class T>
using GMemoryPtr = platform::Handle<T*, g_free>;
using GCharPtr = GMemoryPtr<char>;
using GBytesPtr = platform::Handle<GBytes*, g_bytes_unref>;
using GVariantPtr = platform::Handle<GVariant*, g_variant_unref>;

}  // namespace caseloom::shell::services
