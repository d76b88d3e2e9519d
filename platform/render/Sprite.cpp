/*
 * Measures a sprite's uv rectangle in bitmap pixels; mirrored spans stay positive.
 */
#include "render/Sprite.h"

#include <cmath>

namespace bp {

Vec2 Sprite::pixelSize() const {
    if (!bitmap) return Vec2(0.f);
    return {std::fabs(uv.z - uv.x) * float(bitmap->width()),
            std::fabs(uv.w - uv.y) * float(bitmap->height())};
}

}  // namespace bp
