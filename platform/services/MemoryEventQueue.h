// A bounded event queue in memory: runs without a data directory and tests.
#pragma once

#include <deque>
#include <mutex>

#include "services/EventQueue.h"

namespace bp {

class MemoryEventQueue : public EventQueue {
  public:
    explicit MemoryEventQueue(size_t bound = 1000) : bound_(bound) {}

    bool append(std::string_view service, std::string_view name, int64_t timeMs) override;
    std::vector<QueuedEvent> peek(size_t limit) const override;
    void acknowledge(int64_t seq) override;
    size_t size() const override;
    int64_t dropped() const override;
    void clear() override;
    std::string where() const override { return "memory"; }

  private:
    mutable std::mutex mutex_;
    size_t bound_;
    std::deque<QueuedEvent> events_;
    int64_t nextSeq_ = 1;
    int64_t dropped_ = 0;
};

}  // namespace bp
