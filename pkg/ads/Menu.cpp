/*
 * Connects the menu's buttons to the ads manager and shows which network granted a reward. Button
 * methods pass straight through to the manager, some after an analytics event, and the choice
 * between networks is left to it. While enabled, the menu also listens for earned rewards.
 */
#include "pkg/ads/Menu.h"

#include "core/Log.h"
#include "core/World.h"
#include "pkg/ads/MyAdsManager.h"
#include "pkg/globals/MyGlobalValues.h"
#include "pkg/services/AnalyticsManager.h"
#include "ui/Text.h"

namespace TarvoPkg {

namespace {

// Runs `fn` only when a manager exists, so without one a button does nothing here instead of
// failing.
template <class Fn>
void withManager(Fn&& fn) {
    if (auto* m = MyAdsManager::Instance.get()) fn(*m);
}

void simpleEvent(const char* name) {
    if (auto* a = AnalyticsManager::Instance.get()) a->SimpleEvent(name);
}

void gameplayEvent(const char* name) {
    if (auto* a = AnalyticsManager::Instance.get()) a->GameplayEvent(name);
}

}  // namespace

void Menu::OnEnable() {
    bp::Ref<Menu> self(this);
    // Owner and name together identify this subscription, and OnDisable must pass the same pair to
    // remove it. Without that removal, each new enabling would add to what the last one left.
    MyAdsManager::GiveEarnedReward.add(this, "GiveEarnedReward", [self](std::string network) {
        if (auto* m = self.get()) m->GiveEarnedReward(network);
    });
}

void Menu::OnDisable() {
    MyAdsManager::GiveEarnedReward.remove(this, "GiveEarnedReward");
}

void Menu::GiveEarnedReward(const std::string& networkName) {
    // The network's name is shown whatever the reward type is.
    if (auto* t = statusText.get()) t->text = networkName;
    // Only a listed type is logged, and nothing is credited here: "doublecash" writes that word,
    // while an unknown type writes nothing.
    for (const char* word : {"skiplevel", "doublecoins", "doublecash", "unlocklvl", "unlockvehicle"}) {
        if (MyGlobalValues::rewardType == word) {
            bp::logInfo("%s", word);
            return;
        }
    }
}

void Menu::ShowAdmobBanner() {
    // The event is sent first and does not depend on the manager, so it records the button press,
    // not a banner that was really shown.
    simpleEvent("Show-Admob-Banner");
    withManager([](MyAdsManager& m) { m.ShowAdmobBanner(); });
}
void Menu::RequestSmartBanner() {
    withManager([](MyAdsManager& m) { m.RequestAdmobBanner("bottom", "smartbanner"); });
}
void Menu::HideAdmobBanner() {
    gameplayEvent("Hide-Admob-Banner");
    withManager([](MyAdsManager& m) { m.HideAdmobBanner(); });
}
void Menu::ShowAdmobRect() {
    gameplayEvent("Show-Admob-Rect");
    withManager([](MyAdsManager& m) { m.ShowAdmobRect(); });
}
void Menu::HideAdmobRect() {
    gameplayEvent("Hide-Admob-Rect");
    withManager([](MyAdsManager& m) { m.HideAdmobRect(); });
}
void Menu::ShowAdmobInterstitial() {
    withManager([](MyAdsManager& m) { m.ShowAdmobInterstitial(); });
}
void Menu::ShowAdmobRewarded() {
    withManager([](MyAdsManager& m) { m.ShowAdmobRewardedVideo(); });
}
void Menu::ShowNimboInterstitial() {
    withManager([](MyAdsManager& m) { m.ShowNimboInterstitial(); });
}
void Menu::ShowNimboRewarded() {
    withManager([](MyAdsManager& m) { m.ShowNimboRewardedVideo(); });
}
void Menu::ShowInterstitialAdmobElseNimbo() {
    withManager([](MyAdsManager& m) { m.ShowInterstitialAdmobElseNimbo(); });
}
void Menu::ShowInterstitialNimboElseAdmob() {
    withManager([](MyAdsManager& m) { m.ShowInterstitialNimboElseAdmob(); });
}
void Menu::ShowRewardedAdmobElseNimbo() {
    withManager([](MyAdsManager& m) { m.ShowRewardedAdmobElseNimbo(); });
}
void Menu::ShowRewardedNimboElseAdmob() {
    withManager([](MyAdsManager& m) { m.ShowRewardedNimboElseAdmob(); });
}
void Menu::Rateus() {
    withManager([](MyAdsManager& m) { m.RateUs(); });
}
void Menu::Restart() {
    // Loads the active scene again by name, which starts it afresh.
    world().loadSceneAsync(world().activeSceneName());
}

}  // namespace TarvoPkg
