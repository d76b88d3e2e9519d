// How a mesh's surface looks: a base colour (times vertex colours and an optional
// tiled texture), a highlight, an emissive glow for lit-up things, unlit for markings
// that should ignore the sun, and blending for glass, halos and fades.
#pragma once

#include "render/Bitmap.h"
#include "render/Color.h"

namespace bp {

enum class BlendMode {
    Opaque,
    Alpha,     // glass, fades; drawn after opaque things, back to front, no depth write
    Additive,  // glows and halos; drawn with the transparent ones
};

struct Material {
    Color baseColor{1.f};  // sRGB; alpha used by Alpha blending
    BitmapPtr texture;     // optional; tiled by the mesh's uv times textureScale
    Vec2 textureScale{1.f};
    Color emissive{0.f};           // sRGB colour added on top of lighting, times the vertex colour
                                   // (so one glow mesh can hold white headlights and red tail lights)
    float emissiveStrength = 1.f;  // >= 0, multiplies emissive
    // Added to emissiveStrength as the atmosphere's lights come on (head lamps, lit
    // cabins); >= 0.
    float emissiveLightsOn = 0.f;
    // Only there while the lights are on: the colour scales with the atmosphere's
    // lightsOn and nothing is drawn in daylight (beams and pools a vehicle throws).
    bool lightsOnly = false;
    float specular = 0.15f;  // [0, 1] strength of the sun's highlight
    float shininess = 24.f;  // [1, 256] highlight tightness
    bool unlit = false;      // colour as is (fog still applies)
    bool fog = true;         // fades into the fog colour with distance
    BlendMode blend = BlendMode::Opaque;
    bool doubleSided = false;
};

}  // namespace bp
