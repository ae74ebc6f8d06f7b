#pragma once
// Work handed to the main thread from any thread, run there in the order it was posted: answers
// and events reach the page in the order they were given.
#include <functional>

namespace caseloom::shell::gtk {

using MainTask = std::move_only_function<void()>;

// Safe from any thread; `task` runs on the thread of GLib's default main context.
void post_to_main(MainTask task);

}  // namespace caseloom::shell::gtk
