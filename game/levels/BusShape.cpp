/*
 * Converts between the rear-axle midpoint and the body centre, which lie rearAxle apart along the
 * heading. Yaw 0 faces +Z and 90 faces +X, so with rearAxle 3 an axle at (0, 0) and yaw 90 puts
 * the centre at (3, 0).
 */
#include "game/levels/BusShape.h"

#include <cmath>

#include "game/vehicle/BusFactory.h"

namespace levelkit {

namespace {
constexpr double kDeg = 3.14159265358979323846 / 180.0;
}

Vec2d BusShape::centre(double x, double z, double yawDeg) const {
    return {x + rearAxle * std::sin(yawDeg * kDeg), z + rearAxle * std::cos(yawDeg * kDeg)};
}

Vec2d BusShape::rearAxleOf(double cx, double cz, double yawDeg) const {
    return {cx - rearAxle * std::sin(yawDeg * kDeg), cz - rearAxle * std::cos(yawDeg * kDeg)};
}

Footprint BusShape::footprint(double x, double z, double yawDeg) const {
    Vec2d c = centre(x, z, yawDeg);
    return {c.x, c.z, width / 2, length / 2, yawDeg, false};
}

double BusShape::turnRadius(double steerDeg) const {
    // A wheelbase of 6 at 35 degrees gives about 8.57 m. The angle must not be zero, as straight
    // wheels have no finite radius.
    return wheelbase / std::tan(steerDeg * kDeg);
}

BusShape physicsBusShape() {
    BusShape s;
    s.length = bp::BusLayout::length;
    s.width = bp::BusLayout::width;
    s.wheelbase = bp::BusLayout::wheelbase;
    s.rearAxle = -bp::BusLayout::rearAxleZ;
    s.maxSteerDeg = 35;
    return s;
}

}  // namespace levelkit
