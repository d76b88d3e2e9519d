// Colours shared by the 3D and 2D renderers: RGBA in [0, 1], sRGB, straight alpha.
// The alias is the same one the UI toolkit declares, so both headers can be included.
#pragma once

#include <cstdint>

#include "core/Math.h"

namespace bp {

using Color = Vec4;

// 0xRRGGBB to a colour with the given alpha.
constexpr Color rgbHex(uint32_t rgb, float alpha = 1.f) {
    return Color(float((rgb >> 16) & 0xFF) / 255.f, float((rgb >> 8) & 0xFF) / 255.f,
                 float(rgb & 0xFF) / 255.f, alpha);
}
constexpr Color withAlpha(Color c, float alpha) {
    return Color(c.r, c.g, c.b, alpha);
}
// Packs to 8-bit RGBA in memory order (r in the lowest byte), clamping each channel.
uint32_t packRgba8(const Color& c);

}  // namespace bp
