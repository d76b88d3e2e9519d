// The one place through which gameplay and menus ask for ads. It applies the display
// policy (the ad gate isDeviceBlock and the network reachability, see AdPolicy.h), then
// drives the primary (GoogleAdMobController) or the alternate (NimboAdController)
// network. It keeps the per-format flags the networks' load notifications set, turns a
// completed rewarded ad into the level skip, prepares and launches the rating dialog,
// picks the rendering quality from the device memory and offers the connectivity probe.
//
// Threads: the networks raise the notifications below on the network thread. The
// handlers registered here only post to the main-thread queue; everything that touches
// the flags, the ad views, the scene or the store runs there.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/Component.h"
#include "core/Handle.h"
#include "core/Notification.h"
#include "pkg/ads/AdPolicy.h"
#include "pkg/ads/ReviewManager.h"

namespace TarvoPkg {

class GoogleAdMobController;
class NimboAdController;

class MyAdsManager : public bp::Component {
    BP_COMPONENT_NOCOPY(MyAdsManager)
    BP_OPS(MyAdsManager, BP_OP(MyAdsManager, ShowAdmobBanner), BP_OP(MyAdsManager, HideAdmobBanner),
           BP_OP(MyAdsManager, ShowAdmobRect), BP_OP(MyAdsManager, HideAdmobRect),
           BP_OP(MyAdsManager, ShowAdmobInterstitial), BP_OP(MyAdsManager, ShowAdmobRewardedVideo),
           BP_OP(MyAdsManager, ShowNimboInterstitial), BP_OP(MyAdsManager, ShowNimboRewardedVideo),
           BP_OP(MyAdsManager, ShowInterstitialAdmobElseNimbo),
           BP_OP(MyAdsManager, ShowInterstitialNimboElseAdmob),
           BP_OP(MyAdsManager, ShowRewardedAdmobElseNimbo), BP_OP(MyAdsManager, ShowRewardedNimboElseAdmob),
           BP_OP(MyAdsManager, RateUs), BP_OP(MyAdsManager, SetAdCallbacks),
           BP_OP(MyAdsManager, InitOtherNetworks))
  public:
    static inline bp::Ref<MyAdsManager> Instance;
    static inline bp::Notification<> isAdmobBannerLoad;
    static inline bp::Notification<> isAdmobRectLoad;
    static inline bp::Notification<> isAdmobInterstitialLoad;
    static inline bp::Notification<> isAdmobRewardedLoad;
    static inline bp::Notification<> isAdmobRewardedEarned;
    // Raised with the network's name ("admob", "nimbo") after a completed rewarded ad.
    static inline bp::Notification<std::string> GiveEarnedReward;

    bool isAdmobBannerHide = false;
    bool isAdmobRectHide = false;
    bool isAdmobInterstitialLoaded = false;
    bool isAdmobRewardedLoaded = false;
    bp::Ref<GoogleAdMobController> admobAds;
    bp::Ref<NimboAdController> nimboAds;
    std::unique_ptr<ReviewManager> reviewManager;
    std::optional<PlayReviewInfo> playReviewInfo;
    bool isDeviceBlock = false;  // the ad gate: true closes all ad traffic

    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void OnDisable() override;
    void OnDestroy() override;

    void RequestAdmobBanner(const std::string& rectPosition, const std::string& adType);
    void ShowAdmobBanner();
    void HideAdmobBanner();
    void ShowAdmobRect();
    void ShowAdmobRect(const std::string& rectPosition);
    void HideAdmobRect();
    void ShowAdmobInterstitial();
    void ShowAdmobRewardedVideo();
    void ShowNimboInterstitial();
    void ShowNimboRewardedVideo();
    void ShowInterstitialAdmobElseNimbo();
    void ShowInterstitialNimboElseAdmob();
    void ShowRewardedAdmobElseNimbo();
    void ShowRewardedNimboElseAdmob();
    bool CheckIfAdmobInterstitialReady();
    bool CheckIfNimboInterstitialReady();
    bool CheckIfAdmobRewardedReady();
    bool CheckIfNimboRewardedReady();
    void RateUs();
    bool IsInternetAvailable();

    // The connectivity probe never blocks: it returns the last answer (false until the
    // first arrives) and starts a new probe, whose answer comes through the queue.
    bool OpenGoogle();
    // The probe itself: `done` gets the page's first 5 characters (see ConnectivityProbe.h).
    void GetHtmlFromUri(const std::string& resource, std::function<void(std::string)> done);

    // Handlers and internal steps.
    void SetAdCallbacks();
    void IsAdmobBannerLoaded();
    void IsAdmobRectLoaded();
    void IsAdmobInterstitialLoaded();
    void IsAdmobRewardedLoaded();
    void AdmobRewardedComplete();
    void NimboRewardedComplete();
    void GiveRewardFunction(const std::string& networkId);
    void InitOtherNetworks();
    void LoadReviewPanel();
    void IsReviewPanelLoaded(const ReviewOperation& operation);

    // Closes the ad gate for the rest of the run and hides a banner already showing.
    void CloseAdGate();

    static constexpr size_t kProbeLength = 5;

  private:
    bool allowed(AdOp op);
    void removeCallbacks();
    bool duplicate_ = false;
    bool registered_ = false;
    bool probeOnline_ = false;
};

}  // namespace TarvoPkg
