// A rectangle drawn with a named sprite (or plain colour when the name is empty),
// optionally as a rounded panel with a border, a soft drop shadow and a gloss band.
// The sprite is tinted by `color`. Sprites with nine-slice borders keep their corners
// at any size; other sprites (icons) are stretched or fitted (preserveAspect).
#pragma once

#include <string>

#include "ui/Graphic.h"

namespace bp {

class Image : public Graphic {
    BP_COMPONENT(Image)
  public:
    std::string sprite;        // renderer sprite or icon name; "" draws a flat colour
    float cornerRadius = 0.f;  // canvas units; > 0 draws a rounded (nine-slice) panel
    bool preserveAspect = false;

    float borderWidth = 0.f;  // canvas units, drawn inside the edge; 0 = none
    Color borderColor{1.f, 1.f, 1.f, 1.f};

    bool shadow = false;
    Color shadowColor{0.f, 0.f, 0.f, 0.35f};
    Vec2 shadowOffset{0.f, -8.f};  // canvas units, y up
    float shadowBlur = 14.f;       // canvas units of soft edge

    bool gloss = false;  // lighter upper half, as on glossy game buttons
};

}  // namespace bp
