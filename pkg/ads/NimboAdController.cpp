/*
 * Connects the game to the video ad network held by the platform service, and does nothing when
 * that service or network is absent. Enabling the component initializes the network, and a
 * readiness check retries that if it is not initialized yet. A rewarded video's result travels
 * from the network's callback through the main-thread queue to Result, which passes a finished one
 * to MyAdsManager.
 */
#include "pkg/ads/NimboAdController.h"

#include "ads/VideoAdNetwork.h"
#include "core/World.h"
#include "pkg/ads/AdSystem.h"
#include "pkg/ads/MyAdsManager.h"

namespace TarvoPkg {

bp::ads::VideoAdNetwork* NimboAdController::network() const {
    const auto* p = world().service<AdPlatform>();
    return p ? p->video.get() : nullptr;
}

void NimboAdController::Awake() {
    Instance = this;
}

void NimboAdController::OnEnable() {
    initialize();
}

void NimboAdController::initialize() {
    auto* net = network();
    if (!net) return;
    const auto* p = world().service<AdPlatform>();
    const bool test = nimboAdsId.empty();
    // The service is not null here, because network() has just found the video network through it.
    net->Initialize(test ? p->settings.ids.defaultNimboGameId : nimboAdsId, test);
}

bool NimboAdController::IsNimboAdsReady() {
    auto* net = network();
    if (!net) return false;
    if (net->isInitialized()) return net->IsReady();
    // A late start: this call still answers false, and a later one can succeed once initialization
    // is done.
    initialize();
    return false;
}

bool NimboAdController::IsNimboInterstitialReady() {
    // The order matters: a true answer from IsNimboAdsReady also proves that network() is not
    // null.
    return IsNimboAdsReady() && network()->IsReady(kInterstitialPlacement);
}

bool NimboAdController::IsNimboRewardedReady() {
    return IsNimboAdsReady() && network()->IsReady(kRewardedPlacement);
}

void NimboAdController::LoadNimboInterstitial() {
    if (auto* net = network()) net->Load(kInterstitialPlacement);
}

void NimboAdController::ShowNimboInterstitial() {
    if (auto* net = network()) net->Show(kInterstitialPlacement);
}

void NimboAdController::LoadNimboRewardedAd() {
    if (auto* net = network()) net->Load(kRewardedPlacement);
}

void NimboAdController::ShowNimboRewardedAd() {
    auto* net = network();
    if (!net) return;
    // The result arrives on the network thread; Result runs on the main thread.
    bp::Ref<NimboAdController> self(this);
    // Taken now, so the callback on the network thread touches only the queue and not the
    // component.
    bp::MainThreadQueue* q = &world().mainThread();
    net->Show(kRewardedPlacement, {.resultCallback = [self, q](bp::ads::ShowResult r) {
                  q->post([self, r] {
                      if (auto* c = self.get()) c->Result(static_cast<int>(r));
                  });
              }});
}

void NimboAdController::Result(int result) {
    // A failed or skipped video ends here without a reward.
    if (result != static_cast<int>(bp::ads::ShowResult::Finished)) return;
    if (auto* m = MyAdsManager::Instance.get()) m->NimboRewardedComplete();
}

}  // namespace TarvoPkg
