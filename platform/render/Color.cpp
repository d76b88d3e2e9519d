/*
 * Packs a colour into one integer: opaque red becomes 0xFF0000FF.
 */
#include "render/Color.h"

#include <cmath>

namespace bp {

uint32_t packRgba8(const Color& c) {
    auto b = [](float v) { return uint32_t(std::lround(Clamp01(v) * 255.f)); };
    return b(c.r) | (b(c.g) << 8) | (b(c.b) << 16) | (b(c.a) << 24);
}

}  // namespace bp
