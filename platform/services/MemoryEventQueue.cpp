/*
 * Keeps events in a deque in seq order under one mutex: append() adds at the back, while
 * acknowledgement and the bound remove from the front.
 */
#include "services/MemoryEventQueue.h"

namespace bp {

bool MemoryEventQueue::append(std::string_view service, std::string_view name, int64_t timeMs) {
    std::lock_guard lock(mutex_);
    events_.push_back({nextSeq_++, std::string(service), std::string(name), timeMs});
    // With a bound of 3, appending seq 4 to 1, 2, 3 leaves 2, 3, 4 and raises dropped_ by one.
    while (events_.size() > bound_) {
        events_.pop_front();
        ++dropped_;
    }
    return true;
}

std::vector<QueuedEvent> MemoryEventQueue::peek(size_t limit) const {
    std::lock_guard lock(mutex_);
    std::vector<QueuedEvent> out;
    for (size_t i = 0; i < events_.size() && i < limit; ++i) out.push_back(events_[i]);
    return out;
}

void MemoryEventQueue::acknowledge(int64_t seq) {
    std::lock_guard lock(mutex_);
    while (!events_.empty() && events_.front().seq <= seq) events_.pop_front();
}

size_t MemoryEventQueue::size() const {
    std::lock_guard lock(mutex_);
    return events_.size();
}

int64_t MemoryEventQueue::dropped() const {
    std::lock_guard lock(mutex_);
    return dropped_;
}

void MemoryEventQueue::clear() {
    std::lock_guard lock(mutex_);
    // nextSeq_ and dropped_ carry on, so a late acknowledgement of a cleared event cannot match a
    // newer one.
    events_.clear();
}

}  // namespace bp
