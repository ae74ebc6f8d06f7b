#pragma once
// Owned kernel and search handles of the Windows sources, closed when they go. The API's two
// "no handle" values (null and INVALID_HANDLE_VALUE) are both taken as none.
#include "platform/handle.hpp"

#include <windows.h>

namespace caseloom::platform {

using KernelHandle = Handle<HANDLE, ::CloseHandle>;
using SearchHandle = Handle<HANDLE, ::FindClose>;

template <class Owned>
Owned owned(HANDLE handle) {
    return Owned(handle == INVALID_HANDLE_VALUE ? nullptr : handle);
}

}  // namespace caseloom::platform
