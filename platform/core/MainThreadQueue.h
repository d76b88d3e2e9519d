// Work posted from other threads (ad-network events, HTTP completions, service
// bootstrap) and run on the main thread once per frame, in posting order.
#pragma once

#include <functional>
#include <mutex>
#include <vector>

namespace bp {

class MainThreadQueue {
  public:
    void post(std::function<void()> fn) {
        std::lock_guard lock(mutex_);
        pending_.push_back(std::move(fn));
    }
    // Runs what was posted before the call; work posted while draining waits a frame.
    size_t drain() {
        std::vector<std::function<void()>> work;
        {
            std::lock_guard lock(mutex_);
            work.swap(pending_);
        }
        for (auto& fn : work) fn();
        return work.size();
    }
    size_t pending() const {
        std::lock_guard lock(mutex_);
        return pending_.size();
    }

  private:
    mutable std::mutex mutex_;
    std::vector<std::function<void()>> pending_;
};

}  // namespace bp
