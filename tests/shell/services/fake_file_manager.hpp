#pragma once
// A file manager on the session bus that records the items it was asked to show.
#include <gio/gio.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace caseloom::testing {

class FakeFileManager {
  public:
    FakeFileManager();  // owns org.freedesktop.FileManager1 once constructed
    ~FakeFileManager();

    std::vector<std::string> shown();

  private:
    static void on_call(GDBusConnection*, const char*, const char*, const char*, const char* method,
                        GVariant* parameters, GDBusMethodInvocation* invocation, gpointer self);

    GMainContext* context_ = g_main_context_new();
    GMainLoop* loop_ = g_main_loop_new(context_, FALSE);
    GDBusConnection* connection_ = nullptr;
    std::thread thread_;
    std::mutex mutex_;
    std::vector<std::string> shown_;
};

// Starts a bus of this test run's own and points DBUS_SESSION_BUS_ADDRESS at it; the bus ends
// with `stop_private_session_bus`.
void start_private_session_bus();
void stop_private_session_bus();

}  // namespace caseloom::testing
