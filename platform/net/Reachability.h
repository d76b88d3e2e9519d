// The device's network reachability as the ad layer reads it: 0 not reachable, 1 over a
// carrier data network, 2 over a local area network.
#pragma once

#include <atomic>
#include <chrono>
#include <mutex>

namespace bp {

class NetworkReachability {
  public:
    virtual ~NetworkReachability() = default;
    virtual int reachability() = 0;
};

// A fixed answer: tests, and players who start the game with networking off.
class ScriptedReachability final : public NetworkReachability {
  public:
    explicit ScriptedReachability(int value = 2) : value_(value) {}
    int reachability() override { return value_.load(); }
    void set(int value) { value_.store(value); }

  private:
    std::atomic<int> value_;
};

// From the operating system: an interface that is up, is not loopback and has an address.
// Mobile-broadband interfaces (wwan*, ppp*) count as the carrier network. When the
// configured servers are all on this machine, loopback is what they need, so it counts
// as the local network then. Re-read at most once a second.
class SystemReachability final : public NetworkReachability {
  public:
    explicit SystemReachability(bool loopbackCounts = false) : loopbackCounts_(loopbackCounts) {}
    int reachability() override;

  private:
    bool loopbackCounts_;
    std::mutex mutex_;
    std::chrono::steady_clock::time_point readAt_{};
    int value_ = 0;
    bool read_ = false;
};

}  // namespace bp
