// The two analytics services the game reports to, and the bootstrap the analytics
// service shares with crash reporting. Events are names only; sending never waits on
// the network and reports nothing back (an event is accepted, queued or dropped).
#pragma once

#include <functional>
#include <string_view>

namespace bp {

class World;

// The engine's own analytics: custom events by name.
class EngineAnalytics {
  public:
    virtual ~EngineAnalytics() = default;
    virtual void customEvent(std::string_view name) = 0;
};

// The analytics service: log events by name.
class AnalyticsService {
  public:
    virtual ~AnalyticsService() = default;
    virtual void logEvent(std::string_view name) = 0;
};

// How the services' own dependency check ended. Available is the only success.
enum class DependencyStatus {
    Available,
    QueueUnavailable,        // the event queue could not be opened
    CrashFolderUnavailable,  // the crash-report folder is missing and cannot be made
    CollectorAddressInvalid  // the configured collector address does not parse or is not allowed
};
const char* dependencyStatusName(DependencyStatus status);

class ServiceBootstrap {
  public:
    virtual ~ServiceBootstrap() = default;
    // Checks (and where it can, fixes) what the services need, then calls `done` once
    // with the outcome. `done` may run on a worker thread: it must not touch scene objects.
    virtual void checkAndFixDependencies(std::function<void(DependencyStatus)> done) = 0;
    // Obtaining the default app brings the services up (the uploader starts). Any thread.
    virtual void defaultApp() = 0;
};

// The engine's view of connectivity: 0 not reachable, 1 by carrier data, 2 by local network.
class InternetReachability {
  public:
    virtual ~InternetReachability() = default;
    virtual int internetReachability() const = 0;
};

// Game-side shortcuts: send through the service the world provides, or drop the event
// when there is none (tests without services, tools).
void sendCustomEvent(World& world, std::string_view name);
void logAnalyticsEvent(World& world, std::string_view name);

}  // namespace bp
