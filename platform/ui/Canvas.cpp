// Scale of a screen-space canvas.
#include "ui/Canvas.h"

#include <algorithm>
#include <cmath>

namespace bp {

float Canvas::scaleFactor(Vec2 screenPixels) const {
    if (matchShortSide) {
        const float ref = std::min(referenceResolution.x, referenceResolution.y);
        const float shortSide = std::min(screenPixels.x, screenPixels.y);
        if (ref > 0.f && shortSide > 0.f) return shortSide / ref;
    }
    return scaleFactor(screenPixels, referenceResolution, matchWidthOrHeight);
}

float Canvas::scaleFactor(Vec2 screen, Vec2 reference, float match) {
    if (screen.x <= 0 || screen.y <= 0 || reference.x <= 0 || reference.y <= 0) return 1.f;
    // Blending in log space keeps a screen twice as wide and half as tall at scale 1 for
    // a 0.5 match, which a linear blend would not.
    float lw = std::log2(screen.x / reference.x), lh = std::log2(screen.y / reference.y);
    return std::exp2(lw + (lh - lw) * Clamp01(match));
}

}  // namespace bp
