// A second placement for a UI element, used while the screen is taller than it is wide.
// The layout pass copies the matching one into the element's RectTransform (and scale,
// and, on a grid, its column count) before laying the element out, so a phone turned
// upright gets a layout made for it rather than a landscape one squeezed in.
//
//   auto& o = bp::OrientationPlace::on(cardObject);   // the current placement is the landscape one
//   o.portrait.position = {0, 400};
#pragma once

#include "core/Component.h"
#include "ui/UiTypes.h"

namespace bp {

class RectTransform;

class OrientationPlace : public Component {
    BP_COMPONENT(OrientationPlace)
  public:
    struct Place {
        Vec2 anchorMin{0.5f}, anchorMax{0.5f}, pivot{0.5f};
        Vec2 position{0.f};  // canvas units, the pivot from the anchors
        Vec2 size{100.f};    // canvas units beyond the anchors' span
        float scale = 1.f;   // uniform scale around the pivot
        int columns = 0;     // a grid's fixed column count; 0 leaves the grid alone
        // The width of the row the element is one of, canvas units: when the parent (less
        // the margin) is narrower, the element's scale and its position shrink together
        // so the whole row fits. 0: not in a row.
        float rowWidth = 0.f;
    };
    Place landscape, portrait;
    // Scales the element down (never up) until it fits inside its parent with this
    // margin on every side, canvas units; negative: no fitting. Also the margin a row
    // keeps from the parent's sides.
    float fitMargin = -1.f;

    // Adds one to `o` with both placements set to its current RectTransform (and grid).
    static OrientationPlace& on(GameObject& o);
    // Puts the placement for a screen of that shape into the object's rectangle, for a
    // parent rectangle of `parentSize` canvas units.
    void apply(bool portraitScreen, Vec2 parentSize);
    static Place capture(const GameObject& o);
};

// Screens taller than wide get the portrait placements.
inline bool isPortrait(Vec2 screen) {
    return screen.y > screen.x;
}

}  // namespace bp
