// The services' own dependency check, run on a worker thread: the event queue is open,
// the crash-report folder exists (made when missing), the collector address parses.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "services/AnalyticsService.h"

namespace bp {

class EventQueue;

struct BootstrapDesc {
    const EventQueue* queue = nullptr;  // null: the queue did not open
    std::string crashDir;               // empty: this run keeps no crash reports
    std::string collector;              // empty: none configured (events stay local)
    std::function<void()> bringUp;      // what the default app starts (the uploader); any thread
};

class ServicesBootstrap : public ServiceBootstrap {
  public:
    explicit ServicesBootstrap(BootstrapDesc desc);
    ~ServicesBootstrap() override;  // waits for running checks

    void checkAndFixDependencies(std::function<void(DependencyStatus)> done) override;
    void defaultApp() override;

    // The check itself, synchronous (what the worker runs).
    DependencyStatus check() const;

  private:
    BootstrapDesc desc_;
    std::mutex mutex_;
    std::vector<std::thread> workers_;
    bool broughtUp_ = false;
};

}  // namespace bp
