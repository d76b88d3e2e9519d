// The sun: parallel light along its object's forward (+Z) axis, with an optional
// shadow map around what the first camera looks at. The first active one lights the
// scene; without one the scene is lit by the ambient light alone.
#pragma once

#include "core/Component.h"
#include "render/Color.h"

namespace bp {

class DirectionalLight : public Component {
    BP_COMPONENT(DirectionalLight)
  public:
    Color color = rgbHex(0xFFF4E0);  // sRGB
    float intensity = 1.f;           // >= 0
    bool shadows = true;
    float shadowStrength = 0.65f;  // [0, 1]: how dark full shadow is against direct light
    float shadowDistance = 70.f;   // metres covered by the shadow map (its square's side)
};

}  // namespace bp
