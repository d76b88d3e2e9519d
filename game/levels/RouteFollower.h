// The autopilot's brain: turns the bus's pose and speed into the inputs a player gives
// (accelerator, brake, direction gear, steering angle) so that the rear axle follows a
// level's reference route. Pure pursuit on each run of the route between direction
// changes; at the end of a run it brakes to a standstill before flipping the gear.
// Used unchanged by the kinematic check of levelgen, by levelcheck on the real bus and
// by the game's autopilot (RoutePilot).
#pragma once

#include <vector>

#include "game/levels/BusShape.h"
#include "game/levels/LevelData.h"

namespace levelkit {

struct DriveCommand {
    int direction = 1;  // +1 forward, -1 reverse
    bool accelerate = false;
    bool brake = false;
    double steerDeg = 0;  // wanted front-wheel angle, + is right, within the bus's lock
    bool done = false;    // the end of the route is reached and the bus stands still
};

struct FollowerTuning {
    double omega = 0.45;         // 1/m, how fast a lateral error closes along the path
    double damping = 1.0;        // of that correction
    double preview = 0.4;        // metres of curvature preview, plus 0.15 s of travel
    double decel = 0.7;          // m/s^2 used to plan the stop at a run's end
    double creep = 0.5;          // m/s kept until the last few centimetres of a run
    double stopSpeed = 0.08;     // m/s below which the bus counts as standing
    double endTolerance = 0.15;  // metres before a run's end that count as arrived
    double speedBand = 0.35;     // m/s above the target before braking
};

class RouteFollower {
  public:
    RouteFollower(const std::vector<levels::Waypoint>& route, const BusShape& bus,
                  FollowerTuning tuning = {});

    // x, z: the rear-axle midpoint; yawDeg: body yaw; speed: signed, + along the body's forward.
    DriveCommand update(double x, double z, double yawDeg, double speed);

    int directionChanges() const { return directionChanges_; }
    bool finished() const { return run_ >= runs_.size(); }
    size_t runCount() const { return runs_.size(); }
    size_t currentRun() const { return run_; }
    // Arc length of the whole route, metres.
    double routeLength() const { return totalLength_; }
    // Distance still to go on the current run, metres.
    double remaining() const;

  private:
    struct Point {
        double x, z, s, speed;
        double heading = 0;    // degrees, direction of travel along the run
        double curvature = 0;  // 1/m, + turns right
    };
    struct Run {
        int direction;
        std::vector<Point> pts;  // densified, s = arc length from the run's start
        double length() const { return pts.empty() ? 0 : pts.back().s; }
    };
    double project(const Run& r, double x, double z, double from, double to) const;
    static void shape(Run& r);
    Point at(const Run& r, double s) const;

    std::vector<Run> runs_;
    BusShape bus_;
    FollowerTuning tune_;
    size_t run_ = 0;
    double s_ = 0;
    bool stopping_ = false;
    int directionChanges_ = 0;
    double totalLength_ = 0;
};

}  // namespace levelkit
