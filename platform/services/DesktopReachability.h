// Connectivity on a desktop: reachable by local network when any interface other than
// loopback is up with an address. (A desktop has no carrier data network.)
#pragma once

#include "services/AnalyticsService.h"

namespace bp {

class DesktopReachability : public InternetReachability {
  public:
    int internetReachability() const override;
};

// A fixed answer, for tests and headless runs.
class FixedReachability : public InternetReachability {
  public:
    explicit FixedReachability(int value) : value_(value) {}
    int internetReachability() const override { return value_; }

  private:
    int value_;
};

}  // namespace bp
