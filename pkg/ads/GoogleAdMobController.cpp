/*
 * Creates the network's ad objects, attaches handlers to them and starts their loads, then carries
 * the answers back to the game. A request method picks the unit, makes the object, adds the
 * handlers and only then calls LoadAd, so an early answer is not missed. Scene events travel
 * through a main-loop queue, while the manager's notifications are raised straight from the
 * network's handler. Queued tasks hold a handle to the controller and do nothing once it is gone.
 */
#include "pkg/ads/GoogleAdMobController.h"

#include "core/GameObject.h"
#include "core/World.h"
#include "pkg/ads/AdSystem.h"
#include "pkg/ads/MyAdsManager.h"
#include "prefs/PrefStore.h"

namespace TarvoPkg {

using bp::ads::AdPosition;
using bp::ads::AdSize;

const AdPlatform* GoogleAdMobController::platform() const {
    return world().service<AdPlatform>();
}

bp::ads::PrimaryAdNetwork* GoogleAdMobController::network() const {
    const AdPlatform* p = platform();
    return p ? p->primary.get() : nullptr;
}

void GoogleAdMobController::Awake() {
    // Set before the network check, so the controller can be found even when there is no network;
    // its request methods then return without doing anything.
    Instance = this;
    bp::ads::PrimaryAdNetwork* net = network();
    if (!net) return;
    net->SetiOSAppPauseOnBackground(true);
    // platform() needs no check of its own here: network() found its result through the same
    // lookup. The request methods rely on this too.
    net->SetRequestConfiguration({-1, {"SIMULATOR", platform()->settings.ids.testDeviceId}});
    bp::Ref<GoogleAdMobController> self(this);
    auto* net2 = net;
    net->Initialize([self, net2](bool) {
        // Nothing waits for initialization; the completion is handed to the main loop.
        net2->ExecuteInUpdate([self] {
            if (auto* c = self.get()) c->initialized_ = true;
        });
    });
}

// Matching is exact and case-sensitive. Everything not listed, "top" included, falls through to
// Top, so "bottomright" gives BottomRight but "Bottom" gives Top.
AdPosition GoogleAdMobController::GetPos(std::string_view p) {
    if (p == "center") return AdPosition::Center;
    if (p == "bottomright") return AdPosition::BottomRight;
    if (p == "bottom") return AdPosition::Bottom;
    if (p == "bottomleft") return AdPosition::BottomLeft;
    if (p == "topleft") return AdPosition::TopLeft;
    if (p == "topright") return AdPosition::TopRight;
    return AdPosition::Top;
}

bp::ads::AdRequest GoogleAdMobController::CreateAdRequest() const {
    bp::ads::AdRequest r;
    const AdPlatform* p = platform();
    r.testDevices.push_back(p ? p->settings.ids.testDeviceId : std::string());
    r.tagForChildDirectedTreatment = false;
    r.extras.emplace_back("color_bg", "9B30FF");
    return r;
}

// Alternates between two units by the parity of the stored level, provided an alternative is
// configured. Level 4 gives the alternative and level 3 the regular unit; a missing store or entry
// counts as level 0, which is even. The result can be empty, and callers then use the test unit.
std::string GoogleAdMobController::chooseUnit(const std::string& unit, const std::string& alternative) const {
    const auto* prefs = world().service<bp::PrefStore>();
    const int level = prefs ? prefs->getInt("CurrentLevel", 0) : 0;
    return !alternative.empty() && level % 2 == 0 ? alternative : unit;
}

// A handler for the network thread that raises `which` on the main loop, if this
// controller still lives by then.
std::function<void()> GoogleAdMobController::later(SceneEvent which, const char* name) {
    // The handle and the queue are fetched now, while the handler is being built, so the network
    // thread does not have to go through the controller to post. The event list is looked up only
    // when the task runs and so has the bindings of that moment. `name` is kept as a bare pointer
    // and must stay valid until then, as a string literal does.
    bp::Ref<GoogleAdMobController> self(this);
    bp::MainThreadQueue* q = &world().mainThread();
    return [self, q, which, name] {
        q->post([self, which, name] {
            if (auto* c = self.get()) bp::invokeAll(c->*which, std::string("GoogleAdMobController.") + name);
        });
    };
}

// Handlers run on the network thread: they only post to the main loop or raise the
// manager's class-wide notifications (whose handlers post in their turn).
void GoogleAdMobController::forwardCommon(bp::ads::AdObject& ad) {
    // The error text is dropped here; scene listeners learn only that a load failed.
    ad.OnAdFailedToLoad.add(this, "failed",
                            [f = later(&GoogleAdMobController::OnAdFailedToLoadEvent,
                                       "OnAdFailedToLoadEvent")](std::string) { f(); });
    ad.OnAdOpening.add(this, "opening", later(&GoogleAdMobController::OnAdOpeningEvent, "OnAdOpeningEvent"));
    ad.OnAdClosed.add(this, "closed", later(&GoogleAdMobController::OnAdClosedEvent, "OnAdClosedEvent"));
}

void GoogleAdMobController::forwardBanner(bp::ads::BannerView& view, bool rect) {
    // `rect` decides which of the manager's notifications is raised. The scene event is the same
    // list for both views, so its listeners cannot tell a banner from a rectangle.
    view.OnAdLoaded.add(this, "loaded",
                        [rect, f = later(&GoogleAdMobController::OnAdLoadedEvent, "OnAdLoadedEvent")] {
                            (rect ? MyAdsManager::isAdmobRectLoad : MyAdsManager::isAdmobBannerLoad).raise();
                            f();
                        });
    forwardCommon(view);
    view.OnAdLeavingApplication.add(
        this, "leaving",
        later(&GoogleAdMobController::OnAdLeavingApplicationEvent, "OnAdLeavingApplicationEvent"));
}

void GoogleAdMobController::RequestBannerAd(const std::string& bannerPosition, const std::string& adType) {
    auto* net = network();
    if (!net) return;
    // The old view is destroyed before its pointer is overwritten, so that it does not stay behind
    // next to the new one.
    if (bannerView) bannerView->Destroy();
    std::string unit = chooseUnit(bannerId, bannerIdAlternative);
    if (unit.empty()) unit = platform()->settings.ids.testBannerUnit;
    // Only the exact word "banner" selects the fixed size; "smartbanner" or any other text gives
    // the smart banner.
    const AdSize size = adType == "banner" ? AdSize::Banner : AdSize::SmartBanner;
    bannerView = net->CreateBannerView(unit, size, GetPos(bannerPosition));
    forwardBanner(*bannerView, false);
    bannerView->LoadAd(CreateAdRequest());
}

void GoogleAdMobController::RequestRectAd(const std::string& rectPosition) {
    auto* net = network();
    if (!net) return;
    if (rectView) rectView->Destroy();
    std::string unit = chooseUnit(rectId, rectIdAlternative);
    // The rectangle is a banner view of another size, so it shares the banner's test unit.
    if (unit.empty()) unit = platform()->settings.ids.testBannerUnit;
    rectView = net->CreateBannerView(unit, AdSize::MediumRectangle, GetPos(rectPosition));
    forwardBanner(*rectView, true);
    rectView->LoadAd(CreateAdRequest());
}

void GoogleAdMobController::ShowAdmobBanner() {
    if (bannerView) bannerView->Show();
}
void GoogleAdMobController::HideAdmobBanner() {
    if (bannerView) bannerView->Hide();
}
void GoogleAdMobController::DestroyAdmobBanner() {
    // The pointer is kept after this, and the next RequestBannerAd replaces the view.
    if (bannerView) bannerView->Destroy();
}
void GoogleAdMobController::ShowAdmobRect() {
    if (rectView) rectView->Show();
}
void GoogleAdMobController::HideAdmobRect() {
    if (rectView) rectView->Hide();
}
void GoogleAdMobController::DestroyAdmobRect() {
    if (rectView) rectView->Destroy();
}

void GoogleAdMobController::RequestAndLoadInterstitialAd() {
    auto* net = network();
    if (!net) return;
    if (interstitialAd) interstitialAd->Destroy();
    // Unlike the banners, the interstitial has no alternative unit, so the level plays no part in
    // this choice.
    const std::string unit =
        intersitialId.empty() ? platform()->settings.ids.testInterstitialUnit : intersitialId;
    interstitialAd = net->CreateInterstitialAd(unit);
    bp::ads::InterstitialAd& ad = *interstitialAd;
    bp::Ref<GoogleAdMobController> self(this);
    bp::MainThreadQueue* q = &world().mainThread();
    ad.OnAdLoaded.add(this, "loaded", [self, q] {
        q->post([self] {
            if (auto* c = self.get())
                bp::invokeAll(c->OnAdLoadedEvent, "GoogleAdMobController.OnAdLoadedEvent");
        });
        // Raised at once on the network thread, while the scene event above waits in the queue, so
        // the manager's listeners may run before the scene's.
        MyAdsManager::isAdmobInterstitialLoad.raise();
    });
    forwardCommon(ad);
    ad.OnAdLeavingApplication.add(this, "leaving", [self, q] {
        q->post([self] {
            if (auto* c = self.get())
                bp::invokeAll(c->OnAdLeavingApplicationEvent,
                              "GoogleAdMobController.OnAdLeavingApplicationEvent");
        });
    });
    ad.LoadAd(CreateAdRequest());
}

void GoogleAdMobController::ShowInterstitialAd() {
    // A call before the load has finished does nothing, and it is not remembered for later.
    if (interstitialAd && interstitialAd->IsLoaded()) interstitialAd->Show();
}

void GoogleAdMobController::DestroyInterstitialAd() {
    if (interstitialAd) interstitialAd->Destroy();
}

void GoogleAdMobController::RequestAndLoadRewardedAd() {
    auto* net = network();
    if (!net) return;
    // The previous rewarded ad is replaced, not destroyed: a reward it still delivers
    // is forwarded as usual.
    const std::string unit = rewardedId.empty() ? platform()->settings.ids.testRewardedUnit : rewardedId;
    rewardedAd = net->CreateRewardedAd(unit);
    bp::ads::RewardedAd& ad = *rewardedAd;
    ad.OnAdLoaded.add(this, "loaded",
                      [f = later(&GoogleAdMobController::OnAdLoadedEvent, "OnAdLoadedEvent")] {
                          f();
                          MyAdsManager::isAdmobRewardedLoad.raise();
                      });
    forwardCommon(ad);
    ad.OnAdFailedToShow.add(this, "failedToShow",
                            later(&GoogleAdMobController::OnAdFailedToShowEvent, "OnAdFailedToShowEvent"));
    // The reward's contents are not passed on: both the scene event and the manager's notification
    // say only that one was earned.
    ad.OnUserEarnedReward.add(this, "reward",
                              [f = later(&GoogleAdMobController::OnUserEarnedRewardEvent,
                                         "OnUserEarnedRewardEvent")](bp::ads::Reward) {
                                  f();
                                  MyAdsManager::isAdmobRewardedEarned.raise();
                              });
    ad.LoadAd(CreateAdRequest());
}

void GoogleAdMobController::ShowAdmobRewardedAd() {
    if (rewardedAd) rewardedAd->Show();
}

bool GoogleAdMobController::IsAdmobRewardedReady() const {
    return rewardedAd != nullptr;
}

}  // namespace TarvoPkg
