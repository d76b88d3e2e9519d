// The alternate ad network's layer: full-screen videos by named placement. It is
// initialized with a game identifier (test mode serves test creatives), loads the
// placements the server lists on initialization, answers readiness by placement, and
// reports how a shown video ended through a result callback (on the network thread).
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "ads/AdProtocol.h"
#include "ads/AdServerLink.h"

namespace bp::ads {

enum class ShowResult { Failed = 0, Skipped = 1, Finished = 2 };

struct ShowOptions {
    std::function<void(ShowResult)> resultCallback;
};

class VideoAdNetwork : public std::enable_shared_from_this<VideoAdNetwork> {
  public:
    explicit VideoAdNetwork(std::shared_ptr<AdServerLink> link);

    // Asynchronous; a second call while one is under way is folded into it.
    void Initialize(const std::string& gameId, bool testMode);
    bool isInitialized() const;
    // Ads are ready at all: initialized and at least one placement loaded.
    bool IsReady() const;
    bool IsReady(const std::string& placement) const;
    void Load(const std::string& placement);
    // Shows a loaded placement; one that is not ready ends at once as failed.
    void Show(const std::string& placement);
    void Show(const std::string& placement, ShowOptions options);

    // For tests and the test menu: how often initialization was asked for.
    int initializeCalls() const;
    std::string gameId() const;
    bool testMode() const;

  private:
    struct Slot {
        bool loading = false, loaded = false;
        unsigned generation = 0;
        Creative creative;
    };
    std::shared_ptr<AdServerLink> link_;
    mutable std::mutex mutex_;
    bool initialized_ = false, initializing_ = false, testMode_ = false;
    int initializeCalls_ = 0;
    std::string gameId_;
    std::map<std::string, Slot> slots_;
};

}  // namespace bp::ads
