// A picture to draw in 2D: a bitmap (or a part of one) plus nine-slice borders.
#pragma once

#include <memory>

#include "render/Bitmap.h"

namespace bp {

struct Sprite {
    BitmapPtr bitmap;             // null draws as plain white (tinted)
    Vec4 uv{0.f, 0.f, 1.f, 1.f};  // sub-rectangle (u0, v0, u1, v1) of the bitmap, v0 = top row
    Vec4 border{0.f};             // nine-slice borders in bitmap pixels: left, bottom, right, top

    explicit operator bool() const { return bitmap != nullptr; }
    // Size in bitmap pixels of the sub-rectangle.
    Vec2 pixelSize() const;
};

}  // namespace bp
