// The level's calls out to the ad manager, kept in one place. Every call is skipped while
// no ad manager is live (the gameplay scene runs without one in tests and tools).
#pragma once

namespace gameplay {

// ---- ad manager
bool AdManagerLive();
void ShowAdmobBanner();
void HideAdmobBanner();
void ShowAdmobRect();
void HideAdmobRect();
void ShowAdmobInterstitial();
void RateUs();
void ShowRewardedNimboElseAdmob();
// Whether the skip offer has a video to show (the manager's own readiness checks).
bool RewardedVideoReady();

}  // namespace gameplay
