/*
 * Draws the ads that the ad stage holds, on a canvas of its own, and passes the player's taps back
 * to the stage. build creates three hidden node trees once: banner, rectangle and full screen.
 * From then on each LateUpdate reads the stage afresh and fills or hides them, so no ad is kept
 * here between frames; what is kept is the presentation id and the time it has been shown. The
 * button handlers likewise ask the stage for its current ad or banners, because these may have
 * changed since the last drawing.
 */
#include "pkg/ads/AdViews.h"

#include <cmath>

#include "ads/AdStage.h"
#include "ads/PrimaryAdNetwork.h"
#include "core/GameObject.h"
#include "core/World.h"
#include "pkg/ads/AdSystem.h"
#include "render/Icons.h"
#include "ui/Canvas.h"
#include "ui/UiKit.h"

namespace TarvoPkg {

namespace {

using bp::ads::AdPosition;
using bp::ads::FullScreenKind;

bp::Color rgb(uint32_t c, float a = 1.f) {
    // The mask drops the top byte, so opacity comes from the argument a alone.
    return bp::uiHex(c & 0xFFFFFF, a);
}

// The creative's picture as a sprite the UI can name (registered once per creative).
std::string spriteFor(const bp::ads::Creative& c) {
    // Without a picture the name is empty; syncBanners then fills the banner with a plain colour.
    if (!c.image) return {};
    // The image's id is part of the name, so a creative that comes back with another image gets a
    // new sprite and not the one registered before.
    const std::string name = "ad/" + c.id + "/" + std::to_string(c.image->id());
    if (!bp::Icons::find(name)) bp::Icons::registerSprite(name, bp::Sprite{c.image});
    return name;
}

// A part of the creative's picture (x, y, w, h in pixels, y down) as a sprite.
std::string spritePart(const bp::ads::Creative& c, const char* part, const int r[4]) {
    if (!c.image) return {};
    const std::string name = "ad/" + c.id + "/" + std::to_string(c.image->id()) + "/" + part;
    if (!bp::Icons::find(name)) {
        // The pixel rectangle becomes left, top, right and bottom as fractions of the image. For
        // {100, 50, 200, 100} in a 400 x 200 picture that is 0.25, 0.25, 0.75, 0.75.
        const float w = float(c.image->width()), h = float(c.image->height());
        bp::Icons::registerSprite(
            name, bp::Sprite{c.image, bp::Vec4(r[0] / w, r[1] / h, (r[0] + r[2]) / w, (r[1] + r[3]) / h)});
    }
    return name;
}

// Anchor and pivot of a view at one of the network's positions.
bp::Vec2 anchorOf(AdPosition p) {
    // Here y is 1 at the top. The same point serves as anchor and pivot, so a view lies flush with
    // its edge or corner whatever its size.
    switch (p) {
        case AdPosition::Top:
            return {0.5f, 1.f};
        case AdPosition::Bottom:
            return {0.5f, 0.f};
        case AdPosition::TopLeft:
            return {0.f, 1.f};
        case AdPosition::TopRight:
            return {1.f, 1.f};
        case AdPosition::BottomLeft:
            return {0.f, 0.f};
        case AdPosition::BottomRight:
            return {1.f, 0.f};
        case AdPosition::Center:
            return {0.5f, 0.5f};
    }
    // Reached only by a value outside the cases above, which is placed at the top centre.
    return {0.5f, 1.f};
}

// The result is dereferenced unchecked, so the child must exist and carry a Text. The paths used
// in the sync methods therefore have to match the node names given in build; rename both together.
bp::Text& textOf(bp::GameObject& parent, const char* child) {
    return *parent.findPath(child)->getComponent<bp::Text>();
}
bp::Image& imageOf(bp::GameObject& parent, const char* child) {
    return *parent.findPath(child)->getComponent<bp::Image>();
}

}  // namespace

void AdViews::Awake() {
    build();
}

// Must run once, before the sync methods use banner_, rect_ and full_. The texts start empty,
// apart from the "Ad" tags, and are filled from the creative when an ad is shown.
void AdViews::build() {
    using bp::UiKit;
    auto& canvasObj = world().createObject("AdCanvas", &gameObject());
    canvasObj.addComponent<bp::Canvas>().sortOrder = kSortOrder;
    canvas_ = &canvasObj;

    // Banner: the picture under a headline and a call-to-action chip.
    auto& banner = UiKit::node(canvasObj, "Banner", {.size = {960, 150}});
    auto& bImg = banner.addComponent<bp::Image>();
    // The picture stretches to the node's whole area, which is 960 or 1920 units wide depending on
    // the banner's size class.
    bImg.preserveAspect = false;
    auto& bBtn = banner.addComponent<bp::Button>();
    // The handler is bound by its name as text, so renaming the method means changing this string
    // as well.
    bBtn.onClick.push_back({this, "ClickBanner"});
    // The words keep to the left 45 %, clear of the bus the picture draws before the button.
    UiKit::label(banner, "Headline",
                 {.anchor = {0, 0.5f}, .position = {24, 30}, .size = {430, 56}, .pivot = {0, 0.5f}}, "", 34,
                 bp::Color(1), bp::Alignment::MiddleLeft);
    UiKit::label(banner, "Body",
                 {.anchor = {0, 0.5f}, .position = {24, -30}, .size = {430, 60}, .pivot = {0, 0.5f}}, "", 20,
                 bp::Color(1), bp::Alignment::MiddleLeft)
        .wrap = true;
    auto& chip = UiKit::panel(banner, "Cta", {.anchor = {1, 0.5f}, .position = {-150, 0}, .size = {250, 80}},
                              bp::UiColors::kGreen, 40);
    // The chip lets touches through, so a tap on it lands on the banner's own button beneath.
    chip.raycastTarget = false;
    UiKit::label(chip.gameObject(), "Text", {.size = {240, 70}}, "", 30);
    UiKit::label(banner, "Tag", {.anchor = {0, 1}, .position = {36, -14}, .size = {60, 24}}, "Ad", 20,
                 bp::Color(1, 1, 1, 0.9f));
    banner_ = &banner;

    // Medium rectangle: picture above, words and the button below.
    auto& rect = UiKit::node(canvasObj, "Rect", {.size = {600, 500}});
    auto& rBg = rect.addComponent<bp::Image>();
    rBg.cornerRadius = 18;
    rBg.shadow = true;
    rect.addComponent<bp::Button>().onClick.push_back({this, "ClickRect"});
    // Centred 160 below the top edge and 320 high, the picture fills the upper part of the 500
    // high card and leaves 180 for the words and the chip.
    auto& rPic =
        UiKit::node(rect, "Picture", {.anchor = {0.5f, 1}, .position = {0, -160}, .size = {600, 320}});
    rPic.addComponent<bp::Image>().raycastTarget = false;
    UiKit::label(rect, "Headline", {.anchor = {0.5f, 0}, .position = {0, 140}, .size = {560, 50}}, "", 38,
                 bp::Color(1));
    UiKit::label(rect, "Body", {.anchor = {0.5f, 0}, .position = {0, 96}, .size = {560, 40}}, "", 24,
                 bp::Color(1));
    auto& rChip = UiKit::panel(rect, "Cta", {.anchor = {0.5f, 0}, .position = {0, 42}, .size = {300, 64}},
                               bp::UiColors::kGreen, 32);
    rChip.raycastTarget = false;
    UiKit::label(rChip.gameObject(), "Text", {.size = {290, 56}}, "", 28);
    UiKit::label(rect, "Tag", {.anchor = {0, 1}, .position = {34, -18}, .size = {50, 24}}, "Ad", 20);
    // Drawn at 90 %, so at the bottom-left corner it stays clear of the level-complete
    // card's buttons on a 16:9 screen.
    rect.transform().localScale = {0.9f, 0.9f, 1.f};
    rect_ = &rect;

    // Full screen: a shade that takes every touch, the card, its controls.
    auto& full = UiKit::node(canvasObj, "FullScreen", {.anchor = {0, 0}, .size = {0, 0}, .stretch = true});
    auto& shade = UiKit::panel(full, "Shade", {.anchor = {0, 0}, .size = {0, 0}, .stretch = true},
                               bp::Color(0, 0, 0, 0.8f), 0.f);
    shade.shadow = false;
    auto& card = UiKit::panel(full, "Card", {.size = {1500, 930}}, bp::Color(1), 30);
    // The picture takes the top 660 of the card's 930 units, leaving 270 for the words, the
    // countdown and the button.
    auto& pic = UiKit::node(card.gameObject(), "Picture",
                            {.anchor = {0.5f, 1}, .position = {0, -330}, .size = {1500, 660}});
    pic.addComponent<bp::Image>().raycastTarget = false;
    // A video's moving part (its bus), placed over the picture every frame.
    auto& mover = UiKit::node(pic, "Mover", {.anchor = {0, 1}, .pivot = {0, 1}});
    mover.addComponent<bp::Image>().raycastTarget = false;
    mover.setActive(false);
    UiKit::label(card.gameObject(), "Headline",
                 {.anchor = {0, 0}, .position = {60, 200}, .size = {900, 70}, .pivot = {0, 0.5f}}, "", 56,
                 bp::Color(1), bp::Alignment::MiddleLeft);
    UiKit::label(card.gameObject(), "Body",
                 {.anchor = {0, 0}, .position = {60, 130}, .size = {1000, 50}, .pivot = {0, 0.5f}}, "", 34,
                 bp::Color(1), bp::Alignment::MiddleLeft);
    auto& cta = UiKit::button(card.gameObject(), "Cta",
                              {.anchor = {1, 0}, .position = {-240, 150}, .size = {380, 120}}, "",
                              bp::UiColors::kGreen);
    cta.onClick.push_back({this, "ClickFullScreen"});
    // The countdown of a video, and its progress bar.
    UiKit::label(card.gameObject(), "Countdown",
                 {.anchor = {0, 0}, .position = {60, 50}, .size = {900, 50}, .pivot = {0, 0.5f}}, "", 34,
                 bp::UiColors::kInk, bp::Alignment::MiddleLeft);
    // The track is centred on the picture's lower edge, 660 below the card's top.
    auto& track =
        UiKit::panel(card.gameObject(), "Progress",
                     {.anchor = {0, 1}, .position = {0, -660}, .size = {1500, 14}, .pivot = {0, 0.5f}},
                     bp::Color(0, 0, 0, 0.35f), 0);
    track.shadow = false;
    track.raycastTarget = false;
    // Pivoted at its left end with width 0, the bar grows to the right as syncFullScreen widens it
    // up to 1500.
    auto& fill =
        UiKit::panel(track.gameObject(), "Fill", {.anchor = {0, 0.5f}, .size = {0, 14}, .pivot = {0, 0.5f}},
                     bp::UiColors::kOrange, 0);
    fill.shadow = false;
    fill.raycastTarget = false;
    // Close (interstitial, after its delay) or skip (video); its label counts down first.
    auto& close = UiKit::iconButton(card.gameObject(), "Close",
                                    {.anchor = {1, 1}, .position = {-60, -60}, .size = {96, 96}}, "close",
                                    bp::Color(0.1f, 0.1f, 0.1f, 0.85f));
    close.onClick.push_back({this, "CloseFullScreen"});
    UiKit::label(card.gameObject(), "CloseIn", {.anchor = {1, 1}, .position = {-290, -60}, .size = {300, 60}},
                 "", 30, bp::Color(1), bp::Alignment::MiddleRight);
    UiKit::label(card.gameObject(), "Tag", {.anchor = {0, 1}, .position = {70, -40}, .size = {80, 40}}, "Ad",
                 30);
    full_ = &full;

    // All three start hidden; the sync methods switch each on when the stage has something for it.
    banner.setActive(false);
    rect.setActive(false);
    full.setActive(false);
}

void AdViews::LateUpdate() {
    // Before build has run there are no nodes to fill.
    if (!canvas_) return;
    syncBanners();
    syncFullScreen();
}

void AdViews::syncBanners() {
    auto* platform = world().service<AdPlatform>();
    // Both pointers stay null when there is no platform or stage, and show then hides both nodes.
    // This is also what clears the screen once AdSystem has withdrawn the platform.
    std::shared_ptr<bp::ads::BannerView> banner, rect;
    if (platform && platform->stage) {
        // There is one node for the rectangle and one for all other sizes. If several visible
        // views compete for a node, the last in the stage's list is drawn.
        for (auto& v : platform->stage->banners()) {
            if (!v->visible()) continue;
            (v->size() == bp::ads::AdSize::MediumRectangle ? rect : banner) = v;
        }
    }
    auto show = [&](bp::GameObject& node, const std::shared_ptr<bp::ads::BannerView>& v, bp::Vec2 size) {
        node.setActive(v != nullptr);
        if (!v) return;
        const bp::ads::Creative c = v->creative();
        auto* rt = node.getComponent<bp::RectTransform>();
        const bp::Vec2 a = anchorOf(v->position());
        // Placed anew each frame, so a change of position or of view takes effect at once.
        bp::UiKit::placeRect(*rt, {.anchor = a, .position = {0, 0}, .size = size, .pivot = a});
        const std::string sprite = spriteFor(c);
        // A child called "Picture" tells the rectangle from the banner: the rectangle shows its
        // image there over a coloured card, while the banner's own node carries the image.
        if (node.findPath("Picture")) {
            imageOf(node, "Picture").sprite = sprite;
            // A background of 0 counts as not set and gives dark grey.
            node.getComponent<bp::Image>()->color = rgb(c.background ? c.background : 0x333333);
        } else {
            node.getComponent<bp::Image>()->sprite = sprite;
            // White leaves the picture's own colours untinted; the background colour is used when
            // there is no picture.
            node.getComponent<bp::Image>()->color = sprite.empty() ? rgb(c.background) : bp::Color(1);
        }
        textOf(node, "Headline").text = c.headline;
        textOf(node, "Body").text = c.body;
        textOf(node, "Cta/Text").text = c.cta.empty() ? "Play" : c.cta;
        imageOf(node, "Cta").color = rgb(c.accent, 1.f);
    };
    const bool smart = banner && banner->size() == bp::ads::AdSize::SmartBanner;
    show(*banner_, banner, {smart ? 1920.f : 960.f, 150.f});
    show(*rect_, rect, {600.f, 500.f});
}

// Shows the stage's current full-screen ad and runs its clock: countdown, progress bar, close
// button and the end of a video all follow from shownFor_.
void AdViews::syncFullScreen() {
    auto* platform = world().service<AdPlatform>();
    const bp::ads::FullScreenAd* ad = platform && platform->stage ? platform->stage->current() : nullptr;
    full_->setActive(ad != nullptr);
    if (!ad) return;
    // A new presentation id restarts the clock, even if the same creative is shown again. Its
    // first frame counts as 0 seconds.
    if (platform->stage->presentationId() != presentation_) {
        presentation_ = platform->stage->presentationId();
        shownFor_ = 0.f;
    } else {
        // Unscaled time keeps the countdown running while the game's time scale is 0.
        shownFor_ += world().time().unscaledDeltaTime;
    }
    const bp::ads::Creative& c = ad->creative;
    bp::GameObject& card = *full_->findPath("Card");
    card.getComponent<bp::Image>()->color = rgb(c.background ? c.background : 0x222222);
    imageOf(card, "Picture").sprite = spriteFor(c);
    // Has to follow the sprite set above, since for a moving video it replaces the whole picture
    // with the scene part.
    syncMotion(card, *ad);
    textOf(card, "Headline").text = c.headline;
    textOf(card, "Body").text = c.body;
    textOf(card, "Cta/Text").text = c.cta.empty() ? "Play" : c.cta;
    // Everything other than an interstitial is treated as a video, rewarded or not.
    const bool video = ad->kind != FullScreenKind::Interstitial;
    // A missing duration becomes 15 seconds, and the floor of 1 keeps the division for the
    // progress bar away from zero. syncMotion uses the same formula; the two must agree for the
    // movement to end with the countdown.
    const float duration = std::max(1.f, c.duration > 0 ? c.duration : 15.f);
    bp::GameObject& progress = *card.findPath("Progress");
    progress.setActive(video);
    if (video) {
        // Rounding up means that 14.2 of 15 seconds shows "1 s", and 0 appears only when the time
        // is up.
        const float left = std::max(0.f, duration - shownFor_);
        textOf(card, "Countdown").text = ad->rewarded()
                                             ? "Reward in " + std::to_string(int(std::ceil(left))) + " s"
                                             : std::to_string(int(std::ceil(left))) + " s";
        // After 5 of 20 seconds the bar is 1500 x 0.25 = 375 wide.
        auto* fill = progress.findPath("Fill")->getComponent<bp::RectTransform>();
        bp::UiKit::placeRect(*fill, {.anchor = {0, 0.5f},
                                     .size = {1500.f * std::min(1.f, shownFor_ / duration), 14},
                                     .pivot = {0, 0.5f}});
        // (Card -> Countdown sits over the picture's lower edge; the card is dark.)
        textOf(card, "Countdown").color = bp::Color(1);
    } else {
        textOf(card, "Countdown").text.clear();
    }
    // The close (skip) button appears after the delay; its place counts down until then.
    const float delay = c.closeDelay;
    // With a delay of 5 and 3.2 seconds shown, the button is hidden and the label rounds 1.8 up to
    // "Close in 2". A delay of 0 shows the button from the first frame.
    const bool canClose = shownFor_ >= delay;
    card.findPath("Close")->setActive(canClose);
    textOf(card, "CloseIn").text =
        canClose ? (video && ad->rewarded() ? "Skip: no reward" : "")
                 : (video ? "Skip in " : "Close in ") + std::to_string(int(std::ceil(delay - shownFor_)));
    // A video that runs its full time ends by itself as Finished, while an interstitial waits for
    // a tap. This stays last because ad and c refer to the stage's current ad up to here.
    if (video && shownFor_ >= duration) platform->stage->end(bp::ads::FullScreenEnd::Finished);
}

void AdViews::syncMotion(bp::GameObject& card, const bp::ads::FullScreenAd& ad) {
    const bp::ads::Creative& c = ad.creative;
    bp::GameObject& mover = *card.findPath("Picture/Mover");
    // Without motion data or an image, the still picture set by syncFullScreen remains and the
    // mover is hidden.
    const bool moving = ad.kind != FullScreenKind::Interstitial && c.motion && c.image;
    mover.setActive(moving);
    if (!moving) return;
    const bp::ads::CreativeMotion& m = *c.motion;
    imageOf(card, "Picture").sprite = spritePart(c, "scene", m.scene);
    mover.getComponent<bp::Image>()->sprite = spritePart(c, "sprite", m.sprite);
    // The bus rolls in briskly and slows into its bay as the reward comes due; the
    // body rocks on its springs while it moves.
    const float duration = std::max(1.f, c.duration > 0 ? c.duration : 15.f);
    // The curve is steep at first and flat at the end: at half the time t is 0.5 and eased is
    // 0.75, so a path from 0 to 400 has reached 300.
    const float t = std::min(1.f, shownFor_ / duration), eased = 1.f - (1.f - t) * (1.f - t);
    const float x = float(m.from[0]) + float(m.to[0] - m.from[0]) * eased;
    float y = float(m.from[1]) + float(m.to[1] - m.from[1]) * eased;
    // The rocking lifts the sprite by up to 2 scene pixels. The inner minimum keeps it from rising
    // past the picture's top edge, and at t = 1 it stops so the sprite rests exactly on its end
    // point.
    if (t < 1.f) y -= std::min(y, 2.f * std::abs(std::sin(shownFor_ * 9.f)));
    const bp::Vec2 picture = card.findPath("Picture")->getComponent<bp::RectTransform>()->sizeDelta;
    // Converts scene pixels to canvas units: a 750 x 330 scene in the 1500 x 660 picture gives a
    // factor of 2 both ways. The scene's width and height must not be zero.
    const float sx = picture.x / float(m.scene[2]), sy = picture.y / float(m.scene[3]);
    // Motion data counts y downwards and the canvas upwards, hence the minus sign.
    bp::UiKit::placeRect(*mover.getComponent<bp::RectTransform>(),
                         {.anchor = {0, 1},
                          .position = {x * sx, -y * sy},
                          .size = {float(m.sprite[2]) * sx, float(m.sprite[3]) * sy},
                          .pivot = {0, 1}});
}

void AdViews::CloseFullScreen() {
    auto* platform = world().service<AdPlatform>();
    if (!platform || !platform->stage || !platform->stage->current()) return;
    // The delay is checked again here, so a call that arrives while the button is still hidden
    // does nothing.
    if (shownFor_ < platform->stage->current()->creative.closeDelay) return;
    platform->stage->end(bp::ads::FullScreenEnd::Closed);
}

// Unlike closing, a click counts from the first frame, with no delay, and ends the presentation as
// Clicked.
void AdViews::ClickFullScreen() {
    auto* platform = world().service<AdPlatform>();
    if (platform && platform->stage && platform->stage->current())
        platform->stage->end(bp::ads::FullScreenEnd::Clicked);
}

void AdViews::ClickBanner() {
    auto* platform = world().service<AdPlatform>();
    if (!platform || !platform->stage) return;
    for (auto& v : platform->stage->banners()) {
        // Uses the same size test as syncBanners, so a tap on the banner node goes to views of the
        // banner sizes and not to the rectangle.
        if (v->visible() && v->size() != bp::ads::AdSize::MediumRectangle) v->click();
    }
}

void AdViews::ClickRect() {
    auto* platform = world().service<AdPlatform>();
    if (!platform || !platform->stage) return;
    for (auto& v : platform->stage->banners()) {
        // The counterpart for the rectangle node: hidden views and other sizes are passed over.
        if (v->visible() && v->size() == bp::ads::AdSize::MediumRectangle) v->click();
    }
}

}  // namespace TarvoPkg
