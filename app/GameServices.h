// The outside services the game reports to, opened together for one run: the event
// queue and both analytics services over it, the services' bootstrap, connectivity and
// local notifications. main() opens them; tests that want the whole game use this too.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

namespace bp {
class World;
class EventQueue;
class EventServices;
class EventUploader;
class ServicesBootstrap;
class InternetReachability;
class LocalNotifications;
}  // namespace bp

class GameAutomationHost;

struct GameServicesDesc {
    std::filesystem::path dataDir;  // empty: nothing on disk (headless without --data-dir)
    std::string collector;          // empty: events stay in the local queue
    bool offline = false;           // true: report no connectivity (no bootstrap, no upload)
};

class GameServices {
  public:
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
    std::unique_ptr<bp::EventQueue> queue_;
    std::unique_ptr<bp::EventServices> events_;
    std::unique_ptr<bp::EventUploader> uploader_;
    std::unique_ptr<bp::ServicesBootstrap> bootstrap_;
    std::unique_ptr<bp::InternetReachability> reach_;
    std::unique_ptr<bp::LocalNotifications> notifications_;
};
