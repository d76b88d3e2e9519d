/*
 * Asks the player for a star rating and remembers the answer in the preference store. Open builds
 * the panel on first use and shows it unless a rating is stored; the star buttons lead to Rate and
 * the other button to NotNow, and both hide the panel for reuse.
 */
#include "pkg/ads/RateUsDialog.h"

#include <algorithm>

#include "core/GameObject.h"
#include "core/Log.h"
#include "core/World.h"
#include "prefs/PrefStore.h"
#include "ui/Canvas.h"
#include "ui/UiKit.h"

namespace TarvoPkg {

void RateUsDialog::Awake() {
    // The first dialog keeps the place; a later one does not take it over.
    if (!Instance) Instance = this;
}

bool RateUsDialog::answered() const {
    const auto* prefs = world().service<bp::PrefStore>();
    // Without a store the player counts as not having answered.
    return prefs && prefs->getInt(kStarsKey, 0) > 0;
}

bool RateUsDialog::isOpen() const {
    return panel_ && panel_->activeSelf();
}

void RateUsDialog::build() {
    auto& canvasObj = world().createObject("RateUsCanvas", &gameObject());
    auto& canvas = canvasObj.addComponent<bp::Canvas>();
    canvas.sortOrder = 210;
    auto& shade = bp::UiKit::panel(canvasObj, "Shade",
                                   {.anchor = {0, 0}, .size = {0, 0}, .stretch = true, .anchorMax = {1, 1}},
                                   bp::Color(0, 0, 0, 0.55f), 0.f);
    shade.shadow = false;
    // The shade stretches over the whole canvas and takes the taps, so they do not reach what lies
    // behind the dialog.
    shade.raycastTarget = true;
    auto& card = bp::UiKit::panel(shade.gameObject(), "Card", {.size = {980, 560}});
    bp::UiKit::label(card.gameObject(), "Title", {.position = {0, 170}, .size = {900, 90}},
                     "Enjoying Bus Parking?", 60, bp::UiColors::kInk);
    bp::UiKit::label(card.gameObject(), "Body", {.position = {0, 80}, .size = {900, 70}},
                     "Tap a star to rate the game.", 40, bp::UiColors::kInk);
    for (int i = 1; i <= 5; ++i) {
        auto& star = bp::UiKit::iconButton(card.gameObject(), "Star" + std::to_string(i),
                                           {.position = {float(i - 3) * 150.f, -40}, .size = {124, 124}},
                                           "star", bp::UiColors::kOrange);
        // The method is named by text and gets the star number, so the string must match the
        // operation listed in the header.
        star.onClick.push_back({this, "Rate", bp::OpArg::ofInt(i)});
    }
    auto& later = bp::UiKit::button(card.gameObject(), "NotNow", {.position = {0, -190}, .size = {380, 110}},
                                    "NOT NOW", bp::UiColors::kBlue);
    later.onClick.push_back({this, "NotNow"});
    panel_ = &canvasObj;
}

void RateUsDialog::Open() {
    if (answered()) return;
    if (!panel_) build();
    panel_->setActive(true);
}

void RateUsDialog::Rate(int stars) {
    // Rejects values outside the range before anything is stored; a stored 0 would read as not
    // answered.
    if (stars < 1 || stars > 5) return;
    if (auto* prefs = world().service<bp::PrefStore>()) prefs->setInt(kStarsKey, stars);
    bp::logInfo("rating: %d stars", stars);
    if (panel_) panel_->setActive(false);
}

void RateUsDialog::NotNow() {
    // Stores nothing, so the next Open shows the dialog again.
    if (panel_) panel_->setActive(false);
}

}  // namespace TarvoPkg
