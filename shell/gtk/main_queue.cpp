#include "shell/gtk/main_queue.hpp"

#include <glib.h>

#include <deque>
#include <mutex>

namespace caseloom::shell::gtk {
namespace {

struct Queue {
    std::mutex mutex;
    std::deque<MainTask> tasks;
    bool drain_scheduled = false;
};

Queue& queue() {
    static Queue instance;
    return instance;
}

gboolean drain(gpointer) {
    auto& q = queue();
    std::deque<MainTask> batch;
    {
        const std::lock_guard lock(q.mutex);
        batch.swap(q.tasks);
        q.drain_scheduled = false;
    }
    // Tasks posted while this batch runs schedule the next drain, which runs after this one.
    for (auto& task : batch) task();
    return G_SOURCE_REMOVE;
}

}  // namespace

void post_to_main(MainTask task) {
    auto& q = queue();
    const std::lock_guard lock(q.mutex);
    q.tasks.push_back(std::move(task));
    if (!q.drain_scheduled) {
        q.drain_scheduled = true;
        g_idle_add_full(G_PRIORITY_DEFAULT, drain, nullptr, nullptr);
    }
}

}  // namespace caseloom::shell::gtk
