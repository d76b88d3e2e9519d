// The outside services the game reports to, as a part of a host: the event queue and
// both analytics services over it, the uploader, the services' bootstrap, connectivity,
// local notifications and crash reports. Without a data directory everything stays in
// memory and connectivity reads as none, which is the analytics fake tests use:
//
//   auto& services = h.host.add(std::make_unique<host::ServicesPart>());
//   ... play ...
//   EXPECT_EQ(services.takeSentEvents(), (std::vector<std::string>{"level_fail7"}));
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/host/Host.h"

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

namespace host {

// Where this user's systemd timers live, when a systemd user manager runs; none otherwise.
std::optional<std::filesystem::path> userTimerDirectory();

struct ServicesDesc {
    std::filesystem::path dataDir;  // empty: nothing on disk (headless without --data-dir)
    std::string collector;          // empty: events stay in the local queue
    enum class Network { Auto, Online, Offline };
    // Offline: no bootstrap, so no upload; Online: skip the interface check. Auto, the
    // game's default, looks at the machine's interfaces.
    Network network = Network::Offline;
};

class ServicesPart : public HostPart {
  public:
    // Queued once for each crash report the start finds.
    static constexpr const char* kCrashEvent = "app_crash";

    explicit ServicesPart(ServicesDesc desc = {});
    ~ServicesPart() override;
    ServicesPart(const ServicesPart&) = delete;
    ServicesPart& operator=(const ServicesPart&) = delete;

    // Never fails: a queue that cannot open falls back to memory with a log line.
    void open(Host& host) override;
    void close(Host& host) override;
    // `eventQueue`: how many events wait and how many were dropped over the bound.
    void describe(nlohmann::json& dump) const override;

    bp::EventServices& events() { return *events_; }
    // The names queued since the previous call (the dump's `events`).
    std::vector<std::string> takeSentEvents();

  private:
    // Names the reports of earlier crashes, then arms the handler for this run.
    void reportCrashes(const std::filesystem::path& dataDir);

    ServicesDesc desc_;
    std::unique_ptr<bp::EventQueue> queue_;
    std::unique_ptr<bp::EventServices> events_;
    std::unique_ptr<bp::EventUploader> uploader_;
    std::unique_ptr<bp::ServicesBootstrap> bootstrap_;
    std::unique_ptr<bp::InternetReachability> reach_;
    std::unique_ptr<bp::CommandRunner> runner_;
    std::unique_ptr<bp::LocalNotifications> notifications_;
};

}  // namespace host
