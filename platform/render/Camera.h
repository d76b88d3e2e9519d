// A view into the 3D scene from its object's transform (looking along +Z, +Y up).
// Every active camera draws, lowest `depth` first, into its viewport; the first one
// usually clears to the sky and later ones (a rear-view inset) clear depth only.
#pragma once

#include "core/Component.h"
#include "core/Math.h"
#include "render/Color.h"

namespace bp {

enum class CameraClear {
    Sky,         // the Atmosphere's gradient (solid `background` when there is none)
    SolidColor,  // `background`
    DepthOnly,   // keeps what earlier cameras drew
};

class Camera : public Component {
    BP_COMPONENT(Camera)
  public:
    float fieldOfView = 60.f;  // vertical, degrees, (1, 179)
    float nearClip = 0.3f;     // metres, > 0
    float farClip = 1000.f;    // metres, > nearClip
    CameraClear clear = CameraClear::Sky;
    Color background = rgbHex(0x87CEEB);
    float depth = 0.f;                  // draw order among cameras, lowest first
    Vec4 viewport{0.f, 0.f, 1.f, 1.f};  // x, y, w, h as fractions of the drawable, origin bottom-left

    // Camera space: +X right, +Y up, the camera looks along -Z (the GL convention), so
    // the world's +Z forward is mirrored here and front faces wind clockwise on screen.
    Mat4 viewMatrix() const;
    Mat4 projectionMatrix(float aspect) const;
    // Pixel position (origin bottom-left) and depth in [0, 1] of a world point for a
    // drawable of `screen` pixels; z < 0 or > 1 when it is outside the depth range.
    Vec3 worldToScreen(const Vec3& world, Vec2 screen) const;
    // World-space ray through a pixel: origin on the near plane, unit direction.
    void screenRay(Vec2 pixel, Vec2 screen, Vec3& origin, Vec3& direction) const;
};

}  // namespace bp
