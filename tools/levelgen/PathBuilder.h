// Builds a route out of straights and arcs of the rear-axle midpoint, in either gear,
// and keeps the dense list of poses the generator sweeps the bus along.
#pragma once

#include <vector>

#include "game/levels/LevelData.h"

namespace levelkit {

struct PathPose {
    double x = 0, z = 0;  // rear-axle midpoint, metres
    double yaw = 0;       // body yaw, degrees
    int direction = 1;    // gear driving into this pose
    double speed = 2;     // target speed, m/s
    double s = 0;         // arc length from the start, metres
    int piece = 0;        // index of the straight or arc that made it
};

class PathBuilder {
  public:
    PathBuilder(double x, double z, double yawDeg);

    // Straight of `length` metres in `direction` (+1 forward, -1 reverse).
    PathBuilder& straight(double length, int direction, double speed);
    // Arc that changes the body yaw by `turnDeg` (+ turns right) on a rear-axle radius
    // of `radius` metres, in `direction`.
    PathBuilder& arc(double turnDeg, double radius, int direction, double speed);

    const std::vector<PathPose>& poses() const { return poses_; }
    const PathPose& last() const { return poses_.back(); }
    int pieces() const { return piece_; }
    double length() const { return poses_.back().s; }

    // Waypoints every `spacing` metres and at every piece's end.
    std::vector<levels::Waypoint> waypoints(double spacing) const;

  private:
    std::vector<PathPose> poses_;
    int piece_ = 0;
};

}  // namespace levelkit
