// Both analytics services over one durable event queue. Logging an event is a queue
// append on the calling thread; uploading happens elsewhere (EventUploader). The
// player's opt-out turns collection off: nothing is queued and what was waiting is
// dropped, so nothing collected before the choice leaves the machine after it.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "services/AnalyticsService.h"
#include "services/EventQueue.h"

namespace bp {

class World;

class EventServices : public EngineAnalytics, public AnalyticsService {
  public:
    static constexpr const char* kEngineService = "engine";
    static constexpr const char* kAnalyticsService = "analytics";
    // Longest event name accepted; names come from code and scene data.
    static constexpr size_t kMaxNameLength = 100;

    explicit EventServices(EventQueue& queue);

    void customEvent(std::string_view name) override;
    void logEvent(std::string_view name) override;

    void setCollecting(bool on);
    bool collecting() const { return collecting_.load(std::memory_order_relaxed); }

    // Names of the events queued since the previous call, in order (the dump's `events`).
    std::vector<std::string> takeSent();
    // Called after every queued event (the uploader wakes up). Set before events flow.
    void setOnQueued(std::function<void()> fn) { onQueued_ = std::move(fn); }

    EventQueue& queue() { return queue_; }

    // Provides EngineAnalytics and AnalyticsService on `world`.
    void install(World& world);

    // Printable, 1..kMaxNameLength bytes, no control characters.
    static bool validName(std::string_view name);

  private:
    void send(const char* service, std::string_view name);

    EventQueue& queue_;
    std::atomic<bool> collecting_{true};
    std::function<void()> onQueued_;
    std::mutex sentMutex_;
    std::vector<std::string> sent_;
};

}  // namespace bp
