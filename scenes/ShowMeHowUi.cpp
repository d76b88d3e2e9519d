/*
 * Builds the pause panel's offer button and the demonstration's banner, and hands both to a new
 * ShowMeHow component through its public fields. Offer and banner start inactive. Clicks reach the
 * components by method name, as text the compiler does not check.
 */
#include "scenes/ShowMeHowUi.h"

#include "game/levels/ShowMeHow.h"
#include "game/vehicle/garageOrbit.h"
#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/UiKit.h"

namespace scenes {

using namespace bp;

void buildShowMeHow(World& world, GameObject& canvas, LevelManager& lm) {
    GameObject& obj = world.createObject("ShowMeHow");
    auto& show = obj.addComponent<ShowMeHow>();

    // Under the pause panel's card, so the panel's own buttons keep their places.
    if (GameObject* pause = lm.PausePanel.get()) {
        // Made only when lm already has its pause panel; without one, offerButton is left
        // untouched and the banner below is still built.
        Button& offer =
            UiKit::button(*pause, "ShowMeHow", {.position = {0.f, -392.f}, .size = {560.f, UiKit::kTouch}},
                          "SHOW ME HOW", UiColors::kOrange);
        UiKit::portrait(offer.gameObject(), {.position = {0.f, -430.f}, .size = {560.f, UiKit::kTouch}});
        offer.onClick.push_back({&lm, "ButtonClick"});
        offer.onClick.push_back({&show, "ShowMeHowClick"});
        offer.gameObject().setActive(false);
        show.offerButton = &offer.gameObject();
    }

    // Across the top, where the heads-up display sits in play (it is hidden meanwhile):
    // the text to the left of the skip button on a wide screen, above it on an upright one.
    GameObject& banner = UiKit::node(
        canvas, "Demonstration", {.anchor = {0.5f, 1.f}, .position = {0.f, -130.f}, .size = {1320.f, 190.f}});
    UiKit::portrait(banner, {.anchor = {0.5f, 1.f}, .position = {0.f, -230.f}, .size = {1000.f, 380.f}});
    // A backdrop for the texts; with raycastTarget off the card takes no pointer input itself.
    UiKit::panel(banner, "Card", {.anchor = Vec2(0.f), .size = Vec2(0.f), .stretch = true},
                 Color(0.f, 0.f, 0.f, 0.6f), 50.f)
        .raycastTarget = false;
    // With positions taken as centres, the text spans 30 to 990 of the 1320 wide banner and the
    // skip button 1050 to 1290, so widening either one eats into the gap of 60.
    Text& title = UiKit::label(banner, "Title",
                               {.anchor = {0.f, 1.f}, .position = {510.f, -62.f}, .size = {960.f, 80.f}},
                               "DEMONSTRATION", 62.f, UiColors::kOrange);
    UiKit::portrait(title.gameObject(),
                    {.anchor = {0.5f, 1.f}, .position = {0.f, -70.f}, .size = {940.f, 80.f}});
    show.bannerText = &title;
    Text& hint =
        UiKit::label(banner, "Hint", {.anchor = {0.f, 0.f}, .position = {510.f, 50.f}, .size = {960.f, 56.f}},
                     "Watch the autopilot park. Any key or tap skips.", 34.f);
    UiKit::portrait(hint.gameObject(),
                    {.anchor = {0.5f, 1.f}, .position = {0.f, -150.f}, .size = {940.f, 56.f}});
    Button& skip = UiKit::button(
        banner, "Skip", {.anchor = {1.f, 0.5f}, .position = {-150.f, 0.f}, .size = {240.f, UiKit::kTouch}},
        "SKIP", UiColors::kRed);
    UiKit::portrait(skip.gameObject(),
                    {.anchor = {0.5f, 0.f}, .position = {0.f, 102.f}, .size = {280.f, UiKit::kTouch}});
    skip.onClick.push_back({&lm, "ButtonClick"});
    skip.onClick.push_back({&show, "SkipDemonstration"});
    banner.setActive(false);
    show.banner = &banner;

    // Copied once, so the orbit camera needs its target before this runs; a target assigned later
    // does not reach show. Without an orbit camera, cameraPivot keeps its default.
    if (garageOrbit* orbit = lm.RotatCamera.get()) show.cameraPivot = orbit->target;
}

}  // namespace scenes
