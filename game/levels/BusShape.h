// The bus as the level tools see it: a 12 m x 2.5 m box steered like a bicycle about
// its rear axle. Routes are paths of the rear-axle midpoint, because that point moves
// along the path's tangent in both directions, which keeps the geometry exact.
#pragma once

#include "game/levels/Footprint.h"

namespace levelkit {

struct BusShape {
    double length = 12.0;     // metres
    double width = 2.5;       // metres
    double wheelbase = 6.0;   // metres, front to rear axle
    double rearAxle = 3.0;    // metres from the footprint centre back to the rear axle
    double maxSteerDeg = 35;  // front-wheel lock, degrees
    // Footprint of the bus whose rear-axle midpoint is at (x, z) with body yaw `yawDeg`.
    Footprint footprint(double x, double z, double yawDeg) const;
    // The body centre for a rear-axle pose.
    Vec2d centre(double x, double z, double yawDeg) const;
    // The rear-axle midpoint for a body-centre pose.
    Vec2d rearAxleOf(double cx, double cz, double yawDeg) const;
    // Smallest radius of the rear-axle path at `steerDeg` of lock.
    double turnRadius(double steerDeg) const;
};

// The game's physics bus as these tools see it (its measurements, 35 degrees of lock).
BusShape physicsBusShape();

}  // namespace levelkit
