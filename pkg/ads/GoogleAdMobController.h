// The primary ad network's controller: configures and initializes the network once,
// builds every ad request the same way and owns the network's four ad objects (banner,
// medium rectangle, interstitial, rewarded). It forwards the network's events to the
// scene's event lists and, for loads and earned rewards, to MyAdsManager's
// notifications. It applies no policy: the gate, reachability and network choice are
// the manager's.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ads/PrimaryAdNetwork.h"
#include "core/Component.h"
#include "core/Handle.h"
#include "ui/UiBinding.h"

namespace TarvoPkg {

struct AdPlatform;

class GoogleAdMobController : public bp::Component {
    BP_COMPONENT_NOCOPY(GoogleAdMobController)
    BP_OPS(GoogleAdMobController, BP_OP(GoogleAdMobController, ShowAdmobBanner),
           BP_OP(GoogleAdMobController, HideAdmobBanner), BP_OP(GoogleAdMobController, DestroyAdmobBanner),
           BP_OP(GoogleAdMobController, ShowAdmobRect), BP_OP(GoogleAdMobController, HideAdmobRect),
           BP_OP(GoogleAdMobController, DestroyAdmobRect),
           BP_OP(GoogleAdMobController, RequestAndLoadInterstitialAd),
           BP_OP(GoogleAdMobController, ShowInterstitialAd),
           BP_OP(GoogleAdMobController, DestroyInterstitialAd),
           BP_OP(GoogleAdMobController, RequestAndLoadRewardedAd),
           BP_OP(GoogleAdMobController, ShowAdmobRewardedAd))
  public:
    // The last controller created; the manager reads it before its first frame.
    static inline bp::Ref<GoogleAdMobController> Instance;

    std::shared_ptr<bp::ads::BannerView> bannerView;
    std::shared_ptr<bp::ads::BannerView> rectView;
    std::shared_ptr<bp::ads::InterstitialAd> interstitialAd;
    std::shared_ptr<bp::ads::RewardedAd> rewardedAd;

    std::string bannerId, rectId, intersitialId, rewardedId, bannerIdAlternative, rectIdAlternative;

    // Scene events, raised on the main thread.
    std::vector<bp::UiBinding> OnAdLoadedEvent, OnAdFailedToLoadEvent, OnAdOpeningEvent,
        OnAdFailedToShowEvent, OnUserEarnedRewardEvent, OnAdClosedEvent, OnAdLeavingApplicationEvent;

    void Awake() override;

    static bp::ads::AdPosition GetPos(std::string_view adPos);
    bp::ads::AdRequest CreateAdRequest() const;

    void RequestBannerAd(const std::string& bannerPosition, const std::string& adType);
    void ShowAdmobBanner();
    void HideAdmobBanner();
    void DestroyAdmobBanner();
    void RequestRectAd(const std::string& rectPosition);
    void ShowAdmobRect();
    void HideAdmobRect();
    void DestroyAdmobRect();
    void RequestAndLoadInterstitialAd();
    void ShowInterstitialAd();
    void DestroyInterstitialAd();
    void RequestAndLoadRewardedAd();
    void ShowAdmobRewardedAd();
    bool IsAdmobRewardedReady() const;

    // True once the network's initialization completed (on the main loop).
    bool initialized() const { return initialized_; }

  private:
    using SceneEvent = std::vector<bp::UiBinding> GoogleAdMobController::*;
    bp::ads::PrimaryAdNetwork* network() const;
    const AdPlatform* platform() const;
    std::string chooseUnit(const std::string& unit, const std::string& alternative) const;
    std::function<void()> later(SceneEvent which, const char* name);
    void forwardCommon(bp::ads::AdObject& ad);
    void forwardBanner(bp::ads::BannerView& view, bool rect);
    bool initialized_ = false;
};

}  // namespace TarvoPkg
