// The alternate ad network's controller: initializes the network with the game's
// identifier, answers readiness for the two placements the game uses ("video" as the
// interstitial, "rewardedVideo" as the rewarded video), loads and shows them, and tells
// MyAdsManager when a rewarded video was watched to the end.
#pragma once

#include <string>

#include "core/Component.h"
#include "core/Handle.h"

namespace bp::ads {
class VideoAdNetwork;
}

namespace TarvoPkg {

class NimboAdController : public bp::Component {
    BP_COMPONENT(NimboAdController)
    BP_OPS(NimboAdController, BP_OP(NimboAdController, LoadNimboInterstitial),
           BP_OP(NimboAdController, ShowNimboInterstitial), BP_OP(NimboAdController, LoadNimboRewardedAd),
           BP_OP(NimboAdController, ShowNimboRewardedAd))
  public:
    static inline bp::Ref<NimboAdController> Instance;
    static constexpr const char* kInterstitialPlacement = "video";
    static constexpr const char* kRewardedPlacement = "rewardedVideo";

    std::string nimboAdsId;  // empty: the built-in default identifier in test mode

    void Awake() override;
    void OnEnable() override;

    bool IsNimboAdsReady();
    bool IsNimboInterstitialReady();
    bool IsNimboRewardedReady();
    void LoadNimboInterstitial();
    void ShowNimboInterstitial();
    void LoadNimboRewardedAd();
    void ShowNimboRewardedAd();
    // How a rewarded video ended: 0 failed, 1 skipped, 2 finished (main thread).
    void Result(int result);

  private:
    bp::ads::VideoAdNetwork* network() const;
    void initialize();
};

}  // namespace TarvoPkg
