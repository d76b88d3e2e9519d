// A rectangle drawn with a named sprite (or plain colour when the name is empty),
// optionally as a rounded panel. The sprite is tinted by `color`.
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
};

}  // namespace bp
