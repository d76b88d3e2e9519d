// The root of a screen-space UI: everything below it is laid out against the screen,
// scaled from the reference resolution. Canvases draw in sort order (then scene order);
// within one, later siblings draw on top and take pointers first.
#pragma once

#include "core/Component.h"
#include "core/Math.h"

namespace bp {

class Canvas : public Component {
    BP_COMPONENT(Canvas)
  public:
    Vec2 referenceResolution{1920.f, 1080.f};
    // 0 scales with the screen width, 1 with its height, between: geometric blend.
    float matchWidthOrHeight = 0.5f;
    int sortOrder = 0;
    // Scale with the screen's shorter side against the reference's shorter side instead:
    // a phone turned upright keeps its scale, and a 4:3 screen its buttons' size.
    bool matchShortSide = false;

    // Screen pixels per canvas unit for a screen of `screenPixels`.
    float scaleFactor(Vec2 screenPixels) const;
    static float scaleFactor(Vec2 screenPixels, Vec2 reference, float match);
};

}  // namespace bp
