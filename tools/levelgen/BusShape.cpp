/*
 * Converts bus poses between the rear axle and the body centre, which lies rearAxle metres ahead
 * along the heading; yaw 0 faces +Z and 90 faces +X.
 */
#include "tools/levelgen/BusShape.h"

#include <cmath>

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

// Radius traced by the rear axle; it grows without bound as steerDeg nears zero.
double BusShape::turnRadius(double steerDeg) const {
    return wheelbase / std::tan(steerDeg * kDeg);
}

}  // namespace levelkit
