// Ground footprints (2D, in the XZ plane) of the bus and the obstacles, and the gap
// between two of them. The generator keeps its clearances with these and the level
// checker measures the closest approach with the same code, so both agree on what
// "0.6 m of clearance" means.
#pragma once

#include <vector>

#include "game/levels/LevelData.h"

namespace levelkit {

struct Vec2d {
    double x = 0, z = 0;
};

// A rectangle (half extents along its own axes) or, when round, a circle of radius hx.
struct Footprint {
    double cx = 0, cz = 0;
    double hx = 0, hz = 0;  // metres; hx is the half width (local X), hz the half length (local Z)
    double yaw = 0;         // degrees, positive turns +Z towards +X
    bool round = false;
};

Footprint footprintOf(const levels::Obstacle& o);
Footprint footprintOf(const levels::Volume& v);

// Signed gap in metres: positive is the free distance, 0 or less when they overlap
// (the depth is not measured; overlap returns the negative of a small penetration estimate).
double gap(const Footprint& a, const Footprint& b);
bool overlaps(const Footprint& a, const Footprint& b);
// Corners of a rectangle footprint, counter-clockwise seen from above.
std::vector<Vec2d> corners(const Footprint& f);

}  // namespace levelkit
