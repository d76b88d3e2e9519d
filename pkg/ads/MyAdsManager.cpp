/*
 * Decides whether, when and from which of two ad networks a banner, rectangle, interstitial or
 * rewarded video is requested or shown. Start fetches the controllers and sends the first
 * requests; SetAdCallbacks, run 0.3 s after enabling, ties the load and reward notifications to
 * handlers on the main thread. Those handlers set the flags that the AdMob ready checks read, and
 * the paired show methods use the checks to pick a network. A finished rewarded video from either
 * network ends in GiveRewardFunction. The rating dialog is prepared ahead of its launch.
 */
#include "pkg/ads/MyAdsManager.h"

#include "core/GameObject.h"
#include "core/Log.h"
#include "core/World.h"
#include "pkg/ads/AdSystem.h"
#include "pkg/ads/ConnectivityProbe.h"
#include "pkg/ads/GoogleAdMobController.h"
#include "pkg/ads/NimboAdController.h"
#include "prefs/PrefStore.h"
#include "render/RenderSystem.h"

namespace TarvoPkg {

namespace {

// The five registrations of SetAdCallbacks, in their order.
struct Registration {
    bp::Notification<>* list;
    // Together with the owner this string identifies the entry, so add and remove must use the
    // same text.
    const char* binding;
    void (MyAdsManager::*handler)();
};
const Registration kRegistrations[] = {
    {&MyAdsManager::isAdmobBannerLoad, "IsAdmobBannerLoaded", &MyAdsManager::IsAdmobBannerLoaded},
    {&MyAdsManager::isAdmobRectLoad, "IsAdmobRectLoaded", &MyAdsManager::IsAdmobRectLoaded},
    {&MyAdsManager::isAdmobInterstitialLoad, "IsAdmobInterstitialLoaded",
     &MyAdsManager::IsAdmobInterstitialLoaded},
    {&MyAdsManager::isAdmobRewardedLoad, "IsAdmobRewardedLoaded", &MyAdsManager::IsAdmobRewardedLoaded},
    {&MyAdsManager::isAdmobRewardedEarned, "AdmobRewardedComplete", &MyAdsManager::AdmobRewardedComplete},
};

}  // namespace

void MyAdsManager::Awake() {
    if (Instance && Instance.get() != this) {
        // Marked before the destroy request, so OnEnable, Start and OnDisable do nothing if they
        // still run on the duplicate.
        duplicate_ = true;
        world().destroy(*this);
        return;
    }
    Instance = this;
    world().dontDestroyOnLoad(gameObject());
}

void MyAdsManager::OnEnable() {
    if (duplicate_ || isDeviceBlock) return;
    // Started by its string name, so a rename has to reach this text too. It runs again after each
    // enabling because OnDisable takes the handlers out.
    Invoke("SetAdCallbacks", 0.3f);
}

void MyAdsManager::Start() {
    if (duplicate_) return;
    const AdPlatform* platform = world().service<AdPlatform>();
    // An unknown memory size reads as 0 and leaves the quality settings as they are.
    const int memory = platform && platform->device ? platform->device->systemMemoryMB() : 0;
    if (auto* render = world().service<bp::RenderSystem>(); render && memory > 0) {
        const QualityChoice q = qualityForMemory(memory);
        render->setQualityLevel(q.level);
        render->setTextureLimit(q.textureLimit);
    }
    admobAds = GoogleAdMobController::Instance;
    // The controller publishes its Instance in Awake, so reading it in Start does not depend on
    // which object wakes first.
    nimboAds = NimboAdController::Instance;
    if (isDeviceBlock) return;
    RequestAdmobBanner("top", "banner");
    if (auto* a = admobAds.get()) {
        a->RequestAndLoadInterstitialAd();
        a->RequestAndLoadRewardedAd();
    }
    Invoke("InitOtherNetworks", 8.f);
}

void MyAdsManager::OnDisable() {
    if (duplicate_ || isDeviceBlock) return;
    removeCallbacks();
}

void MyAdsManager::OnDestroy() {
    // Whatever the gate did meanwhile, no handler of ours outlives us.
    for (const auto& r : kRegistrations) r.list->removeOwner(this);
    registered_ = false;
}

void MyAdsManager::SetAdCallbacks() {
    // A queued step can run after the manager is gone, so it holds a handle and looks the object
    // up again instead of keeping this.
    bp::Ref<MyAdsManager> self(this);
    bp::MainThreadQueue* q = &world().mainThread();
    for (const auto& r : kRegistrations) {
        auto handler = r.handler;
        // Raised on the network thread: only the post happens there.
        r.list->add(this, r.binding, [self, q, handler] {
            q->post([self, handler] {
                if (auto* m = self.get()) (m->*handler)();
            });
        });
    }
    // From here on removeCallbacks has entries to take out; before the delay has passed it returns
    // at once.
    registered_ = true;
    // A load that finished before the handlers were in place (a fast server answers
    // within the 0.3 s) raised an empty list. The ad objects still know they loaded, so
    // the flags catch up now; a load raised meanwhile only repeats the same step.
    if (auto* a = admobAds.get()) {
        if (a->bannerView && a->bannerView->IsLoaded()) IsAdmobBannerLoaded();
        if (a->rectView && a->rectView->IsLoaded()) IsAdmobRectLoaded();
        if (a->interstitialAd && a->interstitialAd->IsLoaded()) IsAdmobInterstitialLoaded();
        if (a->rewardedAd && a->rewardedAd->IsLoaded()) IsAdmobRewardedLoaded();
    }
}

void MyAdsManager::removeCallbacks() {
    if (!registered_) return;
    for (const auto& r : kRegistrations) r.list->remove(this, r.binding);
    registered_ = false;
}

bool MyAdsManager::IsInternetAvailable() {
    auto* p = world().service<AdPlatform>();
    return p && p->reachability && isReachable(p->reachability->reachability());
}

bool MyAdsManager::allowed(AdOp op) {
    const auto* p = world().service<AdPlatform>();
    // Without a reachability source the policy is asked with 0, and adOpAllowed decides per
    // operation.
    const int reach = p && p->reachability ? p->reachability->reachability() : 0;
    return adOpAllowed(op, isDeviceBlock, reach);
}

// ---- notification handlers (main thread)

void MyAdsManager::IsAdmobBannerLoaded() {
    auto* a = admobAds.get();
    // With the gate closed a banner may still be requested, but it never shows.
    if ((isAdmobBannerHide || isDeviceBlock) && a && a->bannerView) a->bannerView->Hide();
}

void MyAdsManager::IsAdmobRectLoaded() {
    auto* a = admobAds.get();
    if (!a || !a->rectView) return;
    // The hide request can arrive while the load is still running: ShowAdmobRect, then
    // HideAdmobRect, then this handler finds the flag true and destroys the view instead of
    // showing it.
    if (isAdmobRectHide)
        a->rectView->Destroy();
    else
        a->rectView->Show();
}

void MyAdsManager::IsAdmobInterstitialLoaded() {
    isAdmobInterstitialLoaded = true;
}
void MyAdsManager::IsAdmobRewardedLoaded() {
    isAdmobRewardedLoaded = true;
}
void MyAdsManager::AdmobRewardedComplete() {
    GiveRewardFunction("admob");
}
void MyAdsManager::NimboRewardedComplete() {
    GiveRewardFunction("nimbo");
}

void MyAdsManager::GiveRewardFunction(const std::string& networkId) {
    // The level controller lives in the gameplay scene only; outside it a reward skips nothing.
    if (bp::Component* level = world().findComponentByClass("LevelManager")) {
        // The count is stored before the level is told, so AfterRewardSkipLvl runs with the new
        // value in place: an absent counter becomes 1, a stored 2 becomes 3.
        if (auto* prefs = world().service<bp::PrefStore>())
            prefs->setInt("SkipCounter", prefs->getInt("SkipCounter", 0) + 1);
        level->callOp("AfterRewardSkipLvl", {});
    }
    // Raised whether or not a level controller was found, so listeners outside gameplay also learn
    // which network gave the reward.
    GiveEarnedReward.raise(networkId);
}

// ---- display policy

void MyAdsManager::RequestAdmobBanner(const std::string& rectPosition, const std::string& adType) {
    if (!allowed(AdOp::RequestAdmobBanner)) return;
    if (auto* a = admobAds.get()) a->RequestBannerAd(rectPosition, adType);
    // When the policy allows hiding, this leaves isAdmobBannerHide true, and IsAdmobBannerLoaded
    // hides the view again once the load ends. The banner is thus ready early but waits for
    // ShowAdmobBanner.
    HideAdmobBanner();
}

void MyAdsManager::ShowAdmobBanner() {
    if (!allowed(AdOp::ShowAdmobBanner)) return;
    // Cleared even when no view exists yet, so that a banner finishing its load later is not
    // hidden by its load handler.
    isAdmobBannerHide = false;
    if (auto* a = admobAds.get(); a && a->bannerView) a->bannerView->Show();
}

void MyAdsManager::HideAdmobBanner() {
    if (!allowed(AdOp::HideAdmobBanner)) return;
    isAdmobBannerHide = true;
    if (auto* a = admobAds.get(); a && a->bannerView) a->bannerView->Hide();
}

void MyAdsManager::ShowAdmobRect() {
    ShowAdmobRect("bottomleft");
}

void MyAdsManager::ShowAdmobRect(const std::string& rectPosition) {
    if (!allowed(AdOp::ShowAdmobRect)) return;
    // Must be false before the load ends, because IsAdmobRectLoaded is what shows the view, and it
    // destroys the view while the flag is true.
    isAdmobRectHide = false;
    if (auto* a = admobAds.get()) a->RequestRectAd(rectPosition);
}

void MyAdsManager::HideAdmobRect() {
    if (!allowed(AdOp::HideAdmobRect)) return;
    isAdmobRectHide = true;
    if (auto* a = admobAds.get(); a && a->rectView) a->rectView->Destroy();
}

void MyAdsManager::ShowAdmobInterstitial() {
    if (!allowed(AdOp::ShowAdmobInterstitial)) return;
    auto* a = admobAds.get();
    if (!a) return;
    a->ShowInterstitialAd();
    // Cleared before the next request, so its load notification cannot be wiped.
    isAdmobInterstitialLoaded = false;
    a->RequestAndLoadInterstitialAd();
}

void MyAdsManager::ShowAdmobRewardedVideo() {
    if (!allowed(AdOp::ShowAdmobRewardedVideo)) return;
    auto* a = admobAds.get();
    if (!a) return;
    // With no rewarded ad object the show is skipped, but a new ad is still requested for a later
    // call.
    if (a->rewardedAd) a->rewardedAd->Show();
    isAdmobRewardedLoaded = false;
    a->RequestAndLoadRewardedAd();
}

void MyAdsManager::ShowNimboInterstitial() {
    if (!allowed(AdOp::ShowNimboInterstitial)) return;
    auto* n = nimboAds.get();
    if (!n) return;
    // No loaded flag is kept for this network, since its readiness is asked afresh each time. The
    // next video is requested right after the show.
    n->ShowNimboInterstitial();
    n->LoadNimboInterstitial();
}

void MyAdsManager::ShowNimboRewardedVideo() {
    if (!allowed(AdOp::ShowNimboRewardedVideo)) return;
    auto* n = nimboAds.get();
    if (!n) return;
    n->ShowNimboRewardedAd();
    n->LoadNimboRewardedAd();
}

bool MyAdsManager::CheckIfAdmobInterstitialReady() {
    // The flag alone is not enough: an ad that loaded earlier still counts as not ready while the
    // device is offline.
    return IsInternetAvailable() && isAdmobInterstitialLoaded;
}
bool MyAdsManager::CheckIfAdmobRewardedReady() {
    return IsInternetAvailable() && isAdmobRewardedLoaded;
}

bool MyAdsManager::CheckIfNimboInterstitialReady() {
    if (!IsInternetAvailable()) return false;
    auto* n = nimboAds.get();
    // Asking can have a side effect: the controller initializes a network that is not yet
    // initialized and answers false this time.
    return n && n->IsNimboInterstitialReady();
}

bool MyAdsManager::CheckIfNimboRewardedReady() {
    if (!IsInternetAvailable()) return false;
    auto* n = nimboAds.get();
    return n && n->IsNimboRewardedReady();
}

void MyAdsManager::ShowInterstitialAdmobElseNimbo() {
    if (!allowed(AdOp::ShowInterstitialAdmobElseNimbo)) return;
    // First and Second follow the order of the two checks, so the cases must be swapped together
    // with the lambdas. If isAdmobInterstitialLoaded is false and the other network is ready, the
    // choice is Second and ShowNimboInterstitial runs; if neither is ready, nothing is shown.
    switch (chooseNetwork([&] { return CheckIfAdmobInterstitialReady(); },
                          [&] { return CheckIfNimboInterstitialReady(); })) {
        case AdChoice::First:
            ShowAdmobInterstitial();
            break;
        case AdChoice::Second:
            ShowNimboInterstitial();
            break;
        case AdChoice::None:
            break;
    }
}

void MyAdsManager::ShowInterstitialNimboElseAdmob() {
    if (!allowed(AdOp::ShowInterstitialNimboElseAdmob)) return;
    switch (chooseNetwork([&] { return CheckIfNimboInterstitialReady(); },
                          [&] { return CheckIfAdmobInterstitialReady(); })) {
        case AdChoice::First:
            ShowNimboInterstitial();
            break;
        case AdChoice::Second:
            ShowAdmobInterstitial();
            break;
        case AdChoice::None:
            break;
    }
}

void MyAdsManager::ShowRewardedAdmobElseNimbo() {
    if (!allowed(AdOp::ShowRewardedAdmobElseNimbo)) return;
    switch (chooseNetwork([&] { return CheckIfAdmobRewardedReady(); },
                          [&] { return CheckIfNimboRewardedReady(); })) {
        case AdChoice::First:
            // The called method asks allowed() again for its own operation, so both operations
            // have to be permitted.
            ShowAdmobRewardedVideo();
            break;
        case AdChoice::Second:
            ShowNimboRewardedVideo();
            break;
        case AdChoice::None:
            break;
    }
}

void MyAdsManager::ShowRewardedNimboElseAdmob() {
    if (!allowed(AdOp::ShowRewardedNimboElseAdmob)) return;
    switch (chooseNetwork([&] { return CheckIfNimboRewardedReady(); },
                          [&] { return CheckIfAdmobRewardedReady(); })) {
        case AdChoice::First:
            ShowNimboRewardedVideo();
            break;
        case AdChoice::Second:
            ShowAdmobRewardedVideo();
            break;
        case AdChoice::None:
            break;
    }
}

// ---- the gate

void MyAdsManager::CloseAdGate() {
    // Hidden directly on the view, not through HideAdmobBanner, so closing the gate does not
    // depend on what allowed() answers. The hide flag covers a banner that finishes loading
    // afterwards.
    if (auto* a = admobAds.get(); a && a->bannerView) a->bannerView->Hide();
    isAdmobBannerHide = true;
    isDeviceBlock = true;
}

// ---- review

void MyAdsManager::InitOtherNetworks() {
    LoadReviewPanel();
}

void MyAdsManager::LoadReviewPanel() {
    // Each preparation replaces the manager. A request still queued captured the world and the
    // callback, not the old manager, so the swap does not cut it off.
    reviewManager = std::make_unique<ReviewManager>(world());
    bp::Ref<MyAdsManager> self(this);
    reviewManager->RequestReviewFlow([self](ReviewOperation op) {
        if (auto* m = self.get()) m->IsReviewPanelLoaded(op);
    });
}

void MyAdsManager::IsReviewPanelLoaded(const ReviewOperation& operation) {
    // A failed preparation keeps the earlier info. After a launch with token 1 and a rating, the
    // next preparation ends with error 1 and token 1 stays; RateUs then launches again, but the
    // dialog itself declines to open.
    if (operation.errorCode == 0 && operation.result) playReviewInfo = operation.result;
}

void MyAdsManager::RateUs() {
    // Nothing can be launched until the first preparation, started 8 s after Start, has succeeded.
    if (!playReviewInfo || !reviewManager) return;
    reviewManager->LaunchReviewFlow(*playReviewInfo);
    LoadReviewPanel();
}

// ---- connectivity probe

bool MyAdsManager::OpenGoogle() {
    bp::Ref<MyAdsManager> self(this);
    GetHtmlFromUri(world().service<AdPlatform>() ? world().service<AdPlatform>()->settings.probePage : "",
                   [self](std::string text) {
                       // An empty answer counts as offline. The value serves a later call, since
                       // this one returns what an earlier probe left.
                       if (auto* m = self.get()) m->probeOnline_ = !text.empty();
                   });
    return probeOnline_;
}

void MyAdsManager::GetHtmlFromUri(const std::string& resource, std::function<void(std::string)> done) {
    probePage(world().service<AdPlatform>(), resource, kProbeLength, world().mainThread(), std::move(done));
}

}  // namespace TarvoPkg
