// Ready-made widgets in the game's look (bright, rounded, soft shadows, bold labels),
// built from the toolkit's components so scene builders and tools write one line each:
//
//   auto& play = bp::UiKit::button(*panel, "Play", {.position = {0, -120}, .size = {420, 140}}, "PLAY");
//   play.onClick.push_back({menu, "PlayBtnClick"});
//   auto& music = bp::UiKit::slider(*panel, "MusicSlider", {.position = {0, 60}, .size = {600, 44}}, 1.f);
//
// Every object gets a RectTransform set from UiPlace; the names of the parts (children
// "Text", "Icon", "Background", "Fill", "Handle") are stable so game code can find them.
#pragma once

#include <string>

#include "ui/Button.h"
#include "ui/GridLayoutGroup.h"
#include "ui/Image.h"
#include "ui/OrientationPlace.h"
#include "ui/RectTransform.h"
#include "ui/Slider.h"
#include "ui/Text.h"

namespace bp {

// Where an element sits in its parent: a fixed size at one anchor (the default, the
// parent's centre), or stretched over the anchor span when anchorMax is given.
struct UiPlace {
    Vec2 anchor{0.5f};   // fraction of the parent; anchorMin when stretching
    Vec2 position{0.f};  // canvas units of the pivot from the anchor
    Vec2 size{100.f};    // canvas units (sizeDelta when stretching)
    Vec2 pivot{0.5f};
    bool stretch = false;  // use anchor..anchorMax
    Vec2 anchorMax{1.f};
};

// 0xRRGGBB to a colour.
constexpr Color uiHex(uint32_t rgb, float alpha = 1.f) {
    return Color(float((rgb >> 16) & 0xFF) / 255.f, float((rgb >> 8) & 0xFF) / 255.f,
                 float(rgb & 0xFF) / 255.f, alpha);
}

// The palette of the game's interface.
struct UiColors {
    static constexpr Color kGreen = uiHex(0x43C04A);   // go, play, next
    static constexpr Color kBlue = uiHex(0x2D8CF0);    // neutral actions
    static constexpr Color kOrange = uiHex(0xFF9F1C);  // highlights, stars
    static constexpr Color kRed = uiHex(0xF0453A);     // brake, failed, close
    static constexpr Color kPanel = uiHex(0xFFF6E5);   // card background
    static constexpr Color kInk = uiHex(0x3B2A1A);     // dark text on light cards
    static constexpr Color kTrack = uiHex(0x6B5B4B);   // slider groove
};

class UiKit {
  public:
    // The smallest side a button gets, canvas units: on a canvas scaled with the screen's
    // shorter side (1080 units) it is 2/15 of that side, 48 dp on a phone 360 dp across,
    // about 9 mm under a finger.
    static constexpr float kTouch = 144.f;

    static void placeRect(RectTransform& rt, const UiPlace& place);
    // A bare object with a RectTransform.
    static GameObject& node(GameObject& parent, const std::string& name, const UiPlace& place);

    // A rounded card with a drop shadow.
    static Image& panel(GameObject& parent, const std::string& name, const UiPlace& place,
                        Color color = UiColors::kPanel, float cornerRadius = 36.f);
    // A label that does not take pointers; bold with a soft shadow by default.
    static Text& label(GameObject& parent, const std::string& name, const UiPlace& place,
                       const std::string& text, float fontSize = 48.f, Color color = Color(1.f),
                       Alignment align = Alignment::MiddleCenter);
    // An icon from bp::Icons, fitted into its rectangle.
    static Image& icon(GameObject& parent, const std::string& name, const UiPlace& place,
                       const std::string& icon, Color color = Color(1.f));
    // A glossy rounded button with a bold outlined caption in child "Text".
    static Button& button(GameObject& parent, const std::string& name, const UiPlace& place,
                          const std::string& caption, Color color = UiColors::kGreen);
    // A round glossy button with an icon in child "Icon" (pause, home, pedals...).
    static Button& iconButton(GameObject& parent, const std::string& name, const UiPlace& place,
                              const std::string& icon, Color color = UiColors::kBlue);
    // A horizontal slider: "Background" groove, "Fill" bar and a round "Handle".
    static Slider& slider(GameObject& parent, const std::string& name, const UiPlace& place,
                          float value = 0.f, Color fill = UiColors::kOrange);
    // Where `o` goes on an upright screen (its current place stays the landscape one),
    // with a uniform scale; returns the switch for further settings.
    static OrientationPlace& portrait(GameObject& o, const UiPlace& place, float scale = 1.f);
    // Lets `o` shrink to fit its parent, `margin` canvas units clear of every side.
    static OrientationPlace& shrinkToFit(GameObject& o, float margin = 40.f);

    // A container that lays its children out in a grid of `cell` sized cells.
    static GridLayoutGroup& grid(GameObject& parent, const std::string& name, const UiPlace& place, Vec2 cell,
                                 Vec2 spacing, int columns);
};

}  // namespace bp
