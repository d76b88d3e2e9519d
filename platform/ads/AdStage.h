// What the ad networks put on screen, for the game's UI to draw: the banner-type views
// they created and the one full-screen ad being presented. Main thread only. The game
// draws these and reports back how a full-screen ad ended (closed, clicked, watched to
// the end, or could not be shown).
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "ads/AdProtocol.h"

namespace bp::ads {

class BannerView;

enum class FullScreenKind { Interstitial, Rewarded, Video, RewardedVideo };
enum class FullScreenEnd { Closed, Clicked, Finished, Failed };

struct FullScreenAd {
    FullScreenKind kind = FullScreenKind::Interstitial;
    Creative creative;
    bool rewarded() const {
        return kind == FullScreenKind::Rewarded || kind == FullScreenKind::RewardedVideo;
    }
    // Called once, on the main thread, when the presentation ends.
    std::function<void(FullScreenEnd)> onEnd;
};

class AdStage {
  public:
    void addBanner(const std::shared_ptr<BannerView>& view);
    // Views still alive, in creation order (drawn in that order).
    std::vector<std::shared_ptr<BannerView>> banners();

    // Queued behind one already on screen.
    void present(FullScreenAd ad);
    const FullScreenAd* current() const { return queue_.empty() ? nullptr : &queue_.front(); }
    // Increases with every presentation, so the game can restart its timers.
    unsigned long presentationId() const { return presented_; }
    // Ends the current presentation (nothing when there is none).
    void end(FullScreenEnd how);

  private:
    std::vector<std::weak_ptr<BannerView>> banners_;
    std::deque<FullScreenAd> queue_;
    unsigned long presented_ = 0;
};

}  // namespace bp::ads
