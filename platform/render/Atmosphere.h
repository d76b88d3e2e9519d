// The look of the air and the light that is not the sun: the sky gradient cameras clear
// to, the fog everything far fades into, and the two-colour ambient light (sky above,
// ground below), the camera's exposure and white balance, and how far the lights are
// on. The first active Atmosphere counts; a level theme fills its settings.
#pragma once

#include "core/Component.h"
#include "render/Color.h"

namespace bp {

struct AtmosphereSettings {
    Color skyTop = rgbHex(0x3E8EDE);
    Color skyHorizon = rgbHex(0xBFE3F5);
    Color skyGround = rgbHex(0x9DB8C4);  // below the horizon (seen past the lot's edge)
    Color fogColor = rgbHex(0xC8E4F2);
    float fogStart = 60.f;  // metres, where fog begins
    float fogEnd = 260.f;   // metres, fully fogged; <= fogStart turns fog off
    Color ambientSky = rgbHex(0xA8C8E8);
    Color ambientGround = rgbHex(0x6A665E);
    float ambientIntensity = 0.55f;  // >= 0
    float exposure = 1.f;            // multiplies lit colour before display
    // The light colour the picture is balanced for (sRGB): lit colours are divided by it
    // before display, as a camera's white balance would, so paint keeps its hue under a
    // warm sunset or a cold night; emissive light keeps its own colour. White leaves
    // colours as they are.
    Color whiteBalance = Color(1.f);
    float stars = 0.f;  // [0, 1] night sky sparkle
    // [0, 1] how far the lights are on (dusk about 0.7, night 1): head and tail lamps,
    // lit windows and light beams drawn with Material::lightsOn glow by this much.
    float lightsOn = 0.f;
};

class Atmosphere : public Component {
    BP_COMPONENT(Atmosphere)
  public:
    AtmosphereSettings settings;
};

}  // namespace bp
