// A text label: content, size, colour, alignment inside its rectangle, and an optional
// outline or drop shadow. Labels do not take pointers unless asked (raycastTarget).
#pragma once

#include <string>

#include "ui/Graphic.h"

namespace bp {

class Text : public Graphic {
    BP_COMPONENT(Text)
  public:
    Text() { raycastTarget = false; }

    std::string text;
    float fontSize = 36.f;  // canvas units (pixels at the reference resolution)
    Alignment alignment = Alignment::MiddleCenter;
    bool bold = false;
    bool wrap = false;  // break lines at spaces to fit the width

    bool outline = false;
    Color outlineColor{0.f, 0.f, 0.f, 0.8f};
    float outlineWidth = 2.f;  // canvas units

    bool shadow = false;
    Color shadowColor{0.f, 0.f, 0.f, 0.5f};
    Vec2 shadowOffset{2.f, -2.f};  // canvas units, y up
};

}  // namespace bp
