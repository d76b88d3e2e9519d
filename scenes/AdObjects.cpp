/*
 * Builds the persistent ad object and a test screen whose buttons drive it. The ad object gets its
 * controllers first, with ids copied from the AdPlatform service, and then the manager and helper
 * components. The test screen creates that object only when no MyAdsManager instance exists, then
 * lays out a canvas with a title, a grid of buttons and a status label. A click travels through a
 * binding that names an operation on the Menu component, and Menu is given the status label to
 * write to.
 */
#include "scenes/AdObjects.h"

#include "core/GameObject.h"
#include "core/World.h"
#include "pkg/ads/AdSystem.h"
#include "pkg/ads/AdViews.h"
#include "pkg/ads/DeviceManager.h"
#include "pkg/ads/GetConfig.h"
#include "pkg/ads/GoogleAdMobController.h"
#include "pkg/ads/Menu.h"
#include "pkg/ads/MyAdsManager.h"
#include "pkg/ads/NimboAdController.h"
#include "pkg/ads/RateUsDialog.h"
#include "pkg/services/AnalyticsManager.h"
#include "ui/Canvas.h"
#include "ui/UiKit.h"

namespace scenes {

bp::GameObject& buildAdObjects(bp::World& world) {
    bp::World::BuildScope scope(world);
    bp::GameObject& o = world.createObject("AdsManager");
    const auto* p = world.service<TarvoPkg::AdPlatform>();
    auto& admob = o.addComponent<TarvoPkg::GoogleAdMobController>();
    auto& nimbo = o.addComponent<TarvoPkg::NimboAdController>();
    // Without an AdPlatform service the components are still added, and their ids keep the default
    // values.
    if (p) {
        const TarvoPkg::AdIdentifiers& ids = p->settings.ids;
        admob.bannerId = ids.bannerId;
        admob.rectId = ids.rectId;
        admob.intersitialId = ids.intersitialId;
        admob.rewardedId = ids.rewardedId;
        admob.bannerIdAlternative = ids.bannerIdAlternative;
        admob.rectIdAlternative = ids.rectIdAlternative;
        nimbo.nimboAdsId = ids.nimboAdsId;
    }
    o.addComponent<TarvoPkg::MyAdsManager>();
    o.addComponent<TarvoPkg::GetConfig>();
    o.addComponent<TarvoPkg::DeviceManager>();
    o.addComponent<TarvoPkg::RateUsDialog>();
    o.addComponent<TarvoPkg::AdViews>();
    return o;
}

void buildAdTestMenu(bp::World& world) {
    using bp::UiKit;
    bp::World::BuildScope scope(world);
    // The first run keeps these; a restart's copies remove themselves.
    if (!TarvoPkg::MyAdsManager::Instance) buildAdObjects(world);
    world.createObject("AnalyticsManager").addComponent<TarvoPkg::AnalyticsManager>();

    auto& canvasObj = world.createObject("AdTestCanvas");
    canvasObj.addComponent<bp::Canvas>();
    auto& bg = UiKit::panel(canvasObj, "Background", {.anchor = {0, 0}, .size = {0, 0}, .stretch = true},
                            bp::uiHex(0x2B3A4A), 0.f);
    bg.shadow = false;
    auto& menuObj = UiKit::node(bg.gameObject(), "Menu", {.size = {1500, 760}});
    auto& menu = menuObj.addComponent<TarvoPkg::Menu>();
    UiKit::label(menuObj, "Title", {.anchor = {0.5f, 1}, .position = {0, -20}, .size = {1400, 80}},
                 "AD TEST MENU", 56);
    // The first string is both the button's object name and the operation bound on Menu, so it has
    // to match an operation Menu offers. Order matters too: position and colour both follow from
    // the index.
    const std::pair<const char*, const char*> buttons[] = {
        {"ShowAdmobBanner", "Show banner"},
        {"RequestSmartBanner", "Smart banner"},
        {"HideAdmobBanner", "Hide banner"},
        {"ShowAdmobRect", "Show rect"},
        {"HideAdmobRect", "Hide rect"},
        {"ShowAdmobInterstitial", "Interstitial"},
        {"ShowAdmobRewarded", "Rewarded"},
        {"ShowNimboInterstitial", "Video"},
        {"ShowNimboRewarded", "Rewarded video"},
        {"ShowInterstitialAdmobElseNimbo", "Inter. A>N"},
        {"ShowInterstitialNimboElseAdmob", "Inter. N>A"},
        {"ShowRewardedAdmobElseNimbo", "Reward A>N"},
        {"ShowRewardedNimboElseAdmob", "Reward N>A"},
        {"Rateus", "Rate us"},
        {"Restart", "Restart"},
    };
    int i = 0;
    for (auto [op, caption] : buttons) {
        // Five columns centred on x = 0, with rows going down from y = 150. Index 7 is column 2,
        // row 1, giving x = 0 and y = 20. Steps of 290 and 130 leave 20 units between buttons of
        // 270 by 110.
        const float x = float(i % 5 - 2) * 290.f, y = 150.f - float(i / 5) * 130.f;
        // Indices 0 to 4 (banner and rect) are blue, 5 to 12 (full-screen ads) green and the last
        // two orange. Inserting an entry shifts these groups, so the limits must move with it.
        auto& b = UiKit::button(menuObj, op, {.position = {x, y}, .size = {270, 110}}, caption,
                                i < 5    ? bp::UiColors::kBlue
                                : i < 13 ? bp::UiColors::kGreen
                                         : bp::UiColors::kOrange);
        // The binding holds the address of menu, which sits on the parent object of the buttons.
        b.onClick.push_back({&menu, op});
        if (auto* t = b.gameObject().findChild("Text")) t->getComponent<bp::Text>()->fontSize = 32;
        ++i;
    }
    auto& status =
        UiKit::label(menuObj, "Status", {.anchor = {0.5f, 0}, .position = {0, 60}, .size = {1400, 60}},
                     "no reward yet", 40);
    // Set last because the label is created after the buttons; it lives under the same object as
    // the menu.
    menu.statusText = &status;
}

}  // namespace scenes
