/*
 * Starts a private dbus-daemon for the test run and serves an org.freedesktop.FileManager1 object
 * on it that records the URIs passed to ShowItems. The constructor connects to whatever bus
 * DBUS_SESSION_BUS_ADDRESS names, so start_private_session_bus must run first. It registers the
 * object while its own GMainContext is thread default, claims the well-known name, then runs that
 * context's loop on a worker thread. on_call runs on that thread and appends under mutex_, which
 * shown also takes on the test thread.
 */
#include "fake_file_manager.hpp"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

namespace caseloom::testing {
namespace {

// Introspection data for the one method served: ShowItems takes an array of strings (the URIs) and
// one string.
constexpr const char* interface_xml =
    "<node><interface name='org.freedesktop.FileManager1'>"
    "<method name='ShowItems'><arg type='as' direction='in'/><arg type='s' "
    "direction='in'/></method>"
    "</interface></node>";

// Stays 0 until a spawn succeeds, which lets stop_private_session_bus do nothing when no bus was
// started.
GPid bus_pid = 0;

}  // namespace

void start_private_session_bus() {
    // --nofork keeps the daemon itself as the spawned child, so its pid can later be signalled and
    // waited for; --print-address=1 writes the bus address to standard output, which the pipe
    // captures.
    const char* argv[] = {"dbus-daemon", "--session", "--print-address=1", "--nofork", nullptr};
    int out = -1;
    GError* error = nullptr;
    if (!g_spawn_async_with_pipes(nullptr, const_cast<char**>(argv), nullptr,
                                  GSpawnFlags(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD |
                                              G_SPAWN_STDERR_TO_DEV_NULL),
                                  nullptr, nullptr, &bus_pid, nullptr, &out, nullptr, &error))
        throw std::runtime_error(error->message);
    std::string address;
    char c;
    while (read(out, &c, 1) == 1 && c != '\n') address.push_back(c);
    close(out);
    // Overwrites any inherited address, so every later bus client in this process uses the private
    // bus.
    setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
}

void stop_private_session_bus() {
    if (bus_pid <= 0) return;
    kill(bus_pid, SIGTERM);
    waitpid(bus_pid, nullptr, 0);
}

FakeFileManager::FakeFileManager() {
    GError* error = nullptr;
    connection_ = g_dbus_connection_new_for_address_sync(
        g_getenv("DBUS_SESSION_BUS_ADDRESS"),
        GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                             G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error);
    if (!connection_) throw std::runtime_error(error->message);
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(interface_xml, nullptr);
    static const GDBusInterfaceVTable vtable{on_call, nullptr, nullptr, {}};
    g_main_context_push_thread_default(context_);  // the calls are dispatched on our thread
    // The vtable is static because the registration keeps pointing at it; this is passed as user
    // data so on_call can reach the manager.
    g_dbus_connection_register_object(connection_, "/org/freedesktop/FileManager1",
                                      node->interfaces[0], &vtable, this, nullptr, nullptr);
    g_main_context_pop_thread_default(context_);
    g_dbus_node_info_unref(node);
    // Claims the well-known name, so callers that address org.freedesktop.FileManager1 reach this
    // object; a failed call throws.
    GVariant* reply = g_dbus_connection_call_sync(
        connection_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
        "RequestName", g_variant_new("(su)", "org.freedesktop.FileManager1", 4u), nullptr,
        G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &error);
    if (!reply) throw std::runtime_error(error->message);
    g_variant_unref(reply);
    thread_ = std::thread([this] {
        g_main_context_push_thread_default(context_);
        g_main_loop_run(loop_);
        g_main_context_pop_thread_default(context_);
    });
}

FakeFileManager::~FakeFileManager() {
    g_main_loop_quit(loop_);
    // The wakeup makes a loop blocked in poll notice the quit; joining before the connection is
    // closed ensures no on_call is still running when it goes.
    g_main_context_wakeup(context_);
    thread_.join();
    g_dbus_connection_close_sync(connection_, nullptr, nullptr);
    g_object_unref(connection_);
    g_main_loop_unref(loop_);
    g_main_context_unref(context_);
}

std::vector<std::string> FakeFileManager::shown() {
    const std::lock_guard lock(mutex_);
    // Returns a copy taken under the lock, so the test can read while the worker appends.
    return shown_;
}

void FakeFileManager::on_call(GDBusConnection*, const char*, const char*, const char*,
                              const char* method, GVariant* parameters,
                              GDBusMethodInvocation* invocation, gpointer self) {
    auto* manager = static_cast<FakeFileManager*>(self);
    if (std::string_view(method) == "ShowItems") {
        GVariantIter* items = nullptr;
        const char* startup = nullptr;
        // "&s" borrows the startup string from parameters, while the items iterator is newly
        // allocated and freed below; emplace_back copies each borrowed URI.
        g_variant_get(parameters, "(as&s)", &items, &startup);
        const char* uri = nullptr;
        const std::lock_guard lock(manager->mutex_);
        while (g_variant_iter_loop(items, "&s", &uri)) manager->shown_.emplace_back(uri);
        g_variant_iter_free(items);
    }
    // Every method name, ShowItems or not, gets an empty reply, so a caller never waits for a
    // timeout.
    g_dbus_method_invocation_return_value(invocation, nullptr);
}

}  // namespace caseloom::testing
