#include "game/levels/GameplayCalls.h"

namespace gameplay {

bool AdManagerLive() {
    return false;
}

void ShowAdmobBanner() {
    if (!AdManagerLive()) return;
}
void HideAdmobBanner() {
    if (!AdManagerLive()) return;
}
void ShowAdmobRect() {
    if (!AdManagerLive()) return;
}
void HideAdmobRect() {
    if (!AdManagerLive()) return;
}
void ShowAdmobInterstitial() {
    if (!AdManagerLive()) return;
}
void RateUs() {
    if (!AdManagerLive()) return;
}
void ShowRewardedNimboElseAdmob() {
    if (!AdManagerLive()) return;
}

}  // namespace gameplay
