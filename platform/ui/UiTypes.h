// Small value types shared by the UI toolkit: colours, 2D affine frames, screen quads
// and the nine-way alignment used by text and grid layouts.
#pragma once

#include <array>
#include <cstdint>

#include "core/Math.h"

namespace bp {

using Color = Vec4;  // RGBA, each in [0, 1]

// Nine anchors in reading order, as text and grids align.
enum class Alignment : uint8_t {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};
// 0, 0.5 or 1 along x (left to right) and along y (bottom to top).
inline Vec2 alignmentFactors(Alignment a) {
    int i = static_cast<int>(a);
    return {(i % 3) * 0.5f, 1.f - (i / 3) * 0.5f};
}

// p' = m * p + t: the frame of one UI element (its pivot at the origin) in screen pixels.
struct Affine2 {
    glm::mat2 m{1.f};
    Vec2 t{0.f};

    Vec2 apply(Vec2 p) const { return m * p + t; }
    Vec2 applyVector(Vec2 v) const { return m * v; }
    Affine2 operator*(const Affine2& o) const { return {m * o.m, m * o.t + t}; }
    // Identity when the frame is degenerate (zero scale), so callers never divide by zero.
    Affine2 inverse() const;
    static Affine2 translation(Vec2 v) { return {glm::mat2(1.f), v}; }
    static Affine2 scaling(Vec2 s) { return {glm::mat2(s.x, 0.f, 0.f, s.y), Vec2(0.f)}; }
    static Affine2 rotation(float degrees);
};

// Four corners in screen pixels, in the order bottom-left, top-left, top-right,
// bottom-right (before any rotation of the element).
struct Quad {
    std::array<Vec2, 4> c{};
    Vec2 center() const { return (c[0] + c[2]) * 0.5f; }
    // Inside or on the edge; works for rotated and mirrored quads.
    bool contains(Vec2 p) const;
    Vec2 min() const;  // axis-aligned bounds
    Vec2 max() const;
};

}  // namespace bp
