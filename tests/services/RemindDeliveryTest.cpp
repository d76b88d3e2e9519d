// The reminder reaches the desktop's notification service: a private D-Bus session
// with a recording notification server on it, and `busparking --remind` run against it.
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <thread>

namespace {

namespace fs = std::filesystem;

// GDBus checks incoming calls against this XML before onCall runs: a method or argument signature
// not declared here is answered with an error, so the types must stay in step with the format
// strings in onCall. Notify's eight inputs read as s, u, s, s, s, as, a{sv}, i.
constexpr const char* kIntrospection =
    "<node><interface name='org.freedesktop.Notifications'>"
    "<method name='Notify'><arg type='s' direction='in'/><arg type='u' direction='in'/>"
    "<arg type='s' direction='in'/><arg type='s' direction='in'/><arg type='s' direction='in'/>"
    "<arg type='as' direction='in'/><arg type='a{sv}' direction='in'/><arg type='i' direction='in'/>"
    "<arg type='u' direction='out'/></method>"
    "<method name='GetCapabilities'><arg type='as' direction='out'/></method>"
    "<method name='GetServerInformation'><arg type='s' direction='out'/><arg type='s' direction='out'/>"
    "<arg type='s' direction='out'/><arg type='s' direction='out'/></method>"
    "</interface></node>";

struct Shown {
    std::string appIcon, summary, body;
    bool hasImage = false;
};

// A notification server that records what it is asked to show.
class FakeNotificationServer {
  public:
    // Guards shown, which the server's thread fills while the test reads it from its own.
    std::mutex mutex;
    std::vector<Shown> shown;

    // Opens its own connection to the given address instead of the process's shared session bus.
    // The message bus flag makes GDBus do the Hello exchange, without which the bus would not
    // route calls here. On failure the destructor releases whatever was already set.
    bool start(const std::string& address) {
        GError* error = nullptr;
        conn_ = g_dbus_connection_new_for_address_sync(
            address.c_str(),
            GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                 G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, &error);
        if (!conn_) return fail(error);
        node_ = g_dbus_node_info_new_for_xml(kIntrospection, &error);
        if (!node_) return fail(error);
        static const GDBusInterfaceVTable vtable = {&FakeNotificationServer::onCall, nullptr, nullptr, {}};
        // Registered before the name is requested, so a client that finds the name also finds the
        // object behind it. The last pointer, this, comes back as self in onCall.
        if (!g_dbus_connection_register_object(conn_, "/org/freedesktop/Notifications", node_->interfaces[0],
                                               &vtable, this, nullptr, &error))
            return fail(error);
        GVariant* reply = g_dbus_connection_call_sync(
            conn_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
            g_variant_new("(su)", "org.freedesktop.Notifications", 4u), nullptr, G_DBUS_CALL_FLAGS_NONE, 2000,
            nullptr, &error);
        if (!reply) return fail(error);
        g_variant_unref(reply);
        context_ = g_main_context_default();
        // Calls are dispatched by the default main context, so without this loop Notify would
        // never be answered. The iteration does not block, which lets the thread see stop_ within
        // about 2 ms without being woken.
        thread_ = std::thread([this] {
            while (!stop_)
                g_main_context_iteration(context_, FALSE),
                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
        });
        return true;
    }
    ~FakeNotificationServer() {
        // The thread is joined before anything is released, because onCall may still be using the
        // connection and this object. It is not joinable when start failed early.
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        if (node_) g_dbus_node_info_unref(node_);
        if (conn_) g_object_unref(conn_);
    }

  private:
    // Takes ownership of the error, records a test failure and returns false so that start can
    // pass it straight on.
    bool fail(GError* error) {
        ADD_FAILURE() << (error ? error->message : "?");
        if (error) g_error_free(error);
        return false;
    }
    // Runs on thread_, not on the test's thread. Each branch must answer the call once, or the
    // caller waits until its timeout.
    static void onCall(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                       GVariant* params, GDBusMethodInvocation* call, gpointer self) {
        auto* server = static_cast<FakeNotificationServer*>(self);
        const std::string m = method;
        if (m == "Notify") {
            const gchar *app, *icon, *summary, *body;
            guint32 replaces;
            GVariantIter *actions, *hints;
            gint32 timeout;
            // The & strings point into params and need no freeing; the two iterators are new and
            // are freed below. Shown copies the strings, so a record outlives the call.
            g_variant_get(params, "(&su&s&s&sasa{sv}i)", &app, &replaces, &icon, &summary, &body, &actions,
                          &hints, &timeout);
            Shown s{icon, summary, body, false};
            const gchar* key;
            GVariant* value;
            // Each step hands over a new reference to value, hence the unref in the loop, while
            // key is borrowed.
            while (g_variant_iter_next(hints, "{&sv}", &key, &value)) {
                const std::string k = key;
                // Any of the three spellings counts as an image; the pixels themselves are not
                // looked at.
                if (k == "image-data" || k == "image_data" || k == "icon_data") s.hasImage = true;
                g_variant_unref(value);
            }
            g_variant_iter_free(actions);
            g_variant_iter_free(hints);
            {
                // Recorded before the reply goes out, so a client that has its answer is already
                // in the list. The block releases the lock before replying.
                std::lock_guard lock(server->mutex);
                server->shown.push_back(s);
            }
            g_dbus_method_invocation_return_value(call, g_variant_new("(u)", 1u));
        } else if (m == "GetCapabilities") {
            const gchar* caps[] = {"body", nullptr};
            g_dbus_method_invocation_return_value(call, g_variant_new("(^as)", caps));
        } else {
            // The XML declares three methods, so what is left here is GetServerInformation.
            g_dbus_method_invocation_return_value(call, g_variant_new("(ssss)", "fake", "test", "1", "1.2"));
        }
    }

    GDBusConnection* conn_ = nullptr;
    GDBusNodeInfo* node_ = nullptr;
    GMainContext* context_ = nullptr;
    std::thread thread_;
    // Atomic because the destructor sets it while thread_ is reading it.
    std::atomic<bool> stop_{false};
};

struct RemindDelivery : ::testing::Test {
    fs::path dir = fs::temp_directory_path() / ("bp_dbus_" + std::to_string(::getpid()));
    // Zero means no bus was started. The destructor checks for that because kill with pid 0 would
    // signal the test's whole process group.
    pid_t busPid = 0;
    std::string address;
    RemindDelivery() {
        fs::remove_all(dir);
        fs::create_directories(dir / "data");
    }
    ~RemindDelivery() override {
        if (busPid > 0) ::kill(busPid, SIGTERM);
        fs::remove_all(dir);
    }
    // A session bus of our own; its address and pid come back on standard output.
    bool startBus() {
        // With --fork the daemon goes on in the background, so pclose returns while the bus runs.
        // If the program is missing nothing is printed, address stays empty and the result is
        // false.
        FILE* p = ::popen("dbus-daemon --session --fork --print-address=1 --print-pid=1 2>/dev/null", "r");
        if (!p) return false;
        char line[512];
        if (std::fgets(line, sizeof line, p)) address = line;
        if (std::fgets(line, sizeof line, p)) busPid = std::atoi(line);
        ::pclose(p);
        while (!address.empty() && (address.back() == '\n' || address.back() == '\r')) address.pop_back();
        return !address.empty() && busPid > 0;
    }
};

TEST_F(RemindDelivery, ADueReminderIsShownThroughTheSessionBusWithTheGamesIcon) {
    if (!startBus()) GTEST_SKIP() << "no dbus-daemon to run a private session bus";
    // Local to the test body, so it disconnects before the fixture's destructor ends the bus.
    FakeNotificationServer server;
    ASSERT_TRUE(server.start(address));

    const int64_t now = std::time(nullptr);
    // The extra pair of braces makes "channels" and "scheduled" lists of one object each. A
    // fireTime of now - 5 is already due, and 86400 seconds is one day.
    nlohmann::json store = {{"version", 1},
                            {"channels",
                             {{{"id", "channel_id"},
                               {"name", "Notifications Channel"},
                               {"importance", 3},
                               {"description", "Reminder notifications"}}}},
                            {"scheduled",
                             {{{"identity", "daily_reminder"},
                               {"channel", "channel_id"},
                               {"title", "New Car Parking Environment is Ready!"},
                               {"text", "Drive Be Careful While Driving in Velmora"},
                               {"fireTime", now - 5},
                               {"repeatSeconds", 86400},
                               {"smallIcon", "icon_1"},
                               {"largeIcon", "icon_0"}}}}};
    // The temporary stream closes at the end of this statement, so the whole file is on disk
    // before the game reads it.
    std::ofstream(dir / "data" / "reminders.json") << store.dump();

    // The variable is set for this one command only. The quotes keep the shell from interpreting
    // characters in the bus address.
    const std::string cmd = "DBUS_SESSION_BUS_ADDRESS='" + address + "' " + BP_GAME_EXE +
                            " --remind --data-dir " + (dir / "data").string() + " >/dev/null 2>&1";
    const int status = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

    // The server's thread is still running. Declared after server, the lock is released before the
    // server is destroyed.
    std::lock_guard lock(server.mutex);
    ASSERT_EQ(server.shown.size(), 1u);
    EXPECT_EQ(server.shown[0].summary, "New Car Parking Environment is Ready!");
    EXPECT_EQ(server.shown[0].body, "Drive Be Careful While Driving in Velmora");
    EXPECT_EQ(server.shown[0].appIcon, (dir / "data" / "icons" / "icon_1.png").string());
    // The test wrote no icon files, so this one must have been put there by the run itself.
    EXPECT_TRUE(fs::exists(server.shown[0].appIcon));
    EXPECT_TRUE(server.shown[0].hasImage);

    std::ifstream in(dir / "data" / "reminders.json");
    const auto after = nlohmann::json::parse(in);
    // A record left alone would still hold now - 5; one day later is now + 86395.
    EXPECT_GT(after["scheduled"][0]["fireTime"].get<int64_t>(), now);  // moved on to tomorrow
}

}  // namespace
