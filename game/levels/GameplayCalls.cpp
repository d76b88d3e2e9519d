/*
 * Forwards ad requests to the current manager instance, looked up afresh on every call, so no
 * pointer to it is kept between calls.
 */
#include "game/levels/GameplayCalls.h"

#include "pkg/ads/MyAdsManager.h"

namespace gameplay {

namespace {

// A null instance drops the request silently; the caller gets no result either way.
template <class Fn>
void withManager(Fn&& fn) {
    if (auto* m = TarvoPkg::MyAdsManager::Instance.get()) fn(*m);
}

}  // namespace

bool AdManagerLive() {
    return TarvoPkg::MyAdsManager::Instance.alive();
}

void ShowAdmobBanner() {
    withManager([](TarvoPkg::MyAdsManager& m) { m.ShowAdmobBanner(); });
}
void HideAdmobBanner() {
    withManager([](TarvoPkg::MyAdsManager& m) { m.HideAdmobBanner(); });
}
void ShowAdmobRect() {
    withManager([](TarvoPkg::MyAdsManager& m) { m.ShowAdmobRect(); });
}
void HideAdmobRect() {
    withManager([](TarvoPkg::MyAdsManager& m) { m.HideAdmobRect(); });
}
void ShowAdmobInterstitial() {
    withManager([](TarvoPkg::MyAdsManager& m) { m.ShowAdmobInterstitial(); });
}
void RateUs() {
    withManager([](TarvoPkg::MyAdsManager& m) { m.RateUs(); });
}
void ShowRewardedNimboElseAdmob() {
    withManager([](TarvoPkg::MyAdsManager& m) { m.ShowRewardedNimboElseAdmob(); });
}

// Nimbo is asked first and Admob only when it has nothing ready; a blocked device answers false
// before either check.
bool RewardedVideoReady() {
    auto* m = TarvoPkg::MyAdsManager::Instance.get();
    return m && !m->isDeviceBlock && (m->CheckIfNimboRewardedReady() || m->CheckIfAdmobRewardedReady());
}

}  // namespace gameplay
