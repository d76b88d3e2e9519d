// 2D frames and quads for layout and hit-testing.
#include "ui/UiTypes.h"

#include <cmath>

namespace bp {

Affine2 Affine2::inverse() const {
    float det = glm::determinant(m);
    if (std::fabs(det) < 1e-12f) return {};
    glm::mat2 inv = glm::inverse(m);
    // Solving p' = m * p + t for p gives inv * p' - inv * t. With scale 2 and t = (10, 0), x = 30
    // maps back to 15 - 5 = 10.
    return {inv, -(inv * t)};
}

Affine2 Affine2::rotation(float degrees) {
    float r = degrees * kDeg2Rad, c = std::cos(r), s = std::sin(r);
    // Column-major: first column is where +x goes.
    return {glm::mat2(c, s, -s, c), Vec2(0.f)};
}

namespace {
float cross(Vec2 a, Vec2 b) {
    return a.x * b.y - a.y * b.x;
}
}  // namespace

bool Quad::contains(Vec2 p) const {
    float area = cross(c[2] - c[0], c[3] - c[1]);
    // A collapsed quad has near-zero cross products everywhere, which the sign test below would
    // accept as inside.
    if (std::fabs(area) < 1e-9f) return false;
    bool pos = false, neg = false;
    for (int i = 0; i < 4; ++i) {
        float k = cross(c[(i + 1) % 4] - c[i], p - c[i]);
        if (k > 1e-6f) pos = true;
        if (k < -1e-6f) neg = true;
    }
    // An inside point lies on the same side of all four edges, whichever way the corners wind.
    return !(pos && neg);
}

Vec2 Quad::min() const {
    return glm::min(glm::min(c[0], c[1]), glm::min(c[2], c[3]));
}
Vec2 Quad::max() const {
    return glm::max(glm::max(c[0], c[1]), glm::max(c[2], c[3]));
}

}  // namespace bp
