/*
 * Turns both analytics interfaces into one path: each public logging call tags its event with a
 * service name and goes through send(), which checks the opt-out and the name, stamps the wall
 * clock and appends to the queue. Only a stored event is remembered for takeSent() and announced
 * through the callback. The free functions at the end do nothing when the world has no such
 * service.
 */
#include "services/EventServices.h"

#include <chrono>

#include "core/Log.h"
#include "core/World.h"

namespace bp {

EventServices::EventServices(EventQueue& queue) : queue_(queue) {}

void EventServices::customEvent(std::string_view name) {
    send(kEngineService, name);
}

void EventServices::logEvent(std::string_view name) {
    send(kAnalyticsService, name);
}

bool EventServices::validName(std::string_view name) {
    if (name.empty() || name.size() > kMaxNameLength) return false;
    // Read as unsigned so that UTF-8 bytes from 0x80 up pass; as negative chars they would fail
    // the first test.
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7f) return false;
    return true;
}

void EventServices::send(const char* service, std::string_view name) {
    if (!collecting()) return;
    if (!validName(name)) {
        logWarn("analytics: event name rejected (empty, longer than %zu bytes or with control characters)",
                kMaxNameLength);
        return;
    }
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    if (!queue_.append(service, name, std::chrono::duration_cast<std::chrono::milliseconds>(now).count()))
        return;
    {
        std::lock_guard lock(sentMutex_);
        // Bounds the list when nobody calls takeSent(): at 10000 names the oldest 5000 go, and the
        // new one makes 5001.
        if (sent_.size() >= 10000) sent_.erase(sent_.begin(), sent_.begin() + 5000);
        sent_.emplace_back(name);
    }
    // Called after sentMutex_ is released, so the callback may itself use takeSent().
    if (onQueued_) onQueued_();
}

void EventServices::setCollecting(bool on) {
    const bool was = collecting_.exchange(on);
    // Only the change from on to off clears the queue; repeating the same setting leaves it alone.
    if (was && !on) queue_.clear();
}

std::vector<std::string> EventServices::takeSent() {
    std::lock_guard lock(sentMutex_);
    std::vector<std::string> out;
    out.swap(sent_);
    return out;
}

void EventServices::install(World& world) {
    world.provide<EngineAnalytics>(this);
    world.provide<AnalyticsService>(this);
    world.provide<EventServices>(this);
}

void sendCustomEvent(World& world, std::string_view name) {
    if (auto* s = world.service<EngineAnalytics>()) s->customEvent(name);
}

void logAnalyticsEvent(World& world, std::string_view name) {
    if (auto* s = world.service<AnalyticsService>()) s->logEvent(name);
}

const char* dependencyStatusName(DependencyStatus status) {
    switch (status) {
        case DependencyStatus::Available:
            return "Available";
        case DependencyStatus::QueueUnavailable:
            return "QueueUnavailable";
        case DependencyStatus::CrashFolderUnavailable:
            return "CrashFolderUnavailable";
        case DependencyStatus::CollectorAddressInvalid:
            return "CollectorAddressInvalid";
    }
    return "Unknown";
}

}  // namespace bp
