// The outside services the game reports to, opened together for one run: the event
// queue and both analytics services over it, the services' bootstrap, connectivity and
// local notifications. main() opens them; tests that want the whole game use this too.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace bp {
class World;
class EventQueue;
class EventServices;
class EventUploader;
class ServicesBootstrap;
class InternetReachability;
class LocalNotifications;
class CommandRunner;
}  // namespace bp

class GameAutomationHost;

// Where this user's systemd timers live, when a systemd user manager runs; none otherwise.
std::optional<std::filesystem::path> userTimerDirectory();

struct GameServicesDesc {
    std::filesystem::path dataDir;  // empty: nothing on disk (headless without --data-dir)
    std::string collector;          // empty: events stay in the local queue
    enum class Network { Auto, Online, Offline };
    Network network = Network::Auto;  // Offline: no bootstrap, so no upload; Online: skip the interface check
};

class GameServices {
  public:
    // Queued once for each crash report the start finds.
    static constexpr const char* kCrashEvent = "app_crash";

    GameServices();
    ~GameServices();
    GameServices(const GameServices&) = delete;
    GameServices& operator=(const GameServices&) = delete;

    // Never fails: a queue that cannot open falls back to memory with a log line.
    void open(bp::World& world, const GameServicesDesc& desc);
    void close(bp::World& world);

    // The dump's `events`: what was queued since the previous dump.
    void addDumpFields(GameAutomationHost& host);

    bp::EventServices& events() { return *events_; }

  private:
    // Names the reports of earlier crashes, then arms the handler for this run.
    void reportCrashes(const std::filesystem::path& dataDir);

    std::unique_ptr<bp::EventQueue> queue_;
    std::unique_ptr<bp::EventServices> events_;
    std::unique_ptr<bp::EventUploader> uploader_;
    std::unique_ptr<bp::ServicesBootstrap> bootstrap_;
    std::unique_ptr<bp::InternetReachability> reach_;
    std::unique_ptr<bp::CommandRunner> runner_;
    std::unique_ptr<bp::LocalNotifications> notifications_;
};
