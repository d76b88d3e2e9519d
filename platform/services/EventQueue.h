// Where events wait until a collector has acknowledged them. Every operation is safe
// from any thread; appends are the only thing the main thread does per event.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace bp {

struct QueuedEvent {
    int64_t seq = 0;      // increasing, unique within one queue file
    std::string service;  // "engine" or "analytics"
    std::string name;
    int64_t timeMs = 0;  // wall clock, milliseconds since the epoch
};

class EventQueue {
  public:
    virtual ~EventQueue() = default;

    // Past the bound the oldest events are dropped and counted. False when the event
    // could not be stored (the queue logs why).
    virtual bool append(std::string_view service, std::string_view name, int64_t timeMs) = 0;
    // Oldest first, at most `limit`.
    virtual std::vector<QueuedEvent> peek(size_t limit) const = 0;
    // The collector acknowledged every event up to and including `seq`.
    virtual void acknowledge(int64_t seq) = 0;
    virtual size_t size() const = 0;
    // Events dropped over the bound since the queue was first made.
    virtual int64_t dropped() const = 0;
    virtual void clear() = 0;
    // "memory" or the file the queue lives in, for messages.
    virtual std::string where() const = 0;
};

}  // namespace bp
