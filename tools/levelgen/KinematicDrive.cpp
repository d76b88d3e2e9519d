/*
 * Simulates a drive along a level's route: each step the follower turns the rear-axle pose and
 * speed into a command, the command moves steering, speed and pose, and the moved body is measured
 * against the obstacles and the finish. A touch, the follower's done flag, a stop in the finish or
 * the time limit ends the loop, and the outcome is then judged from the last pose.
 */
#include "tools/levelgen/KinematicDrive.h"

#include <algorithm>
#include <cmath>

namespace levelkit {

namespace {
constexpr double kDeg = 3.14159265358979323846 / 180.0;
}

std::vector<levels::Obstacle> standingObstacles(const levels::LevelData& level) {
    std::vector<levels::Obstacle> all = level.obstacles;
    all.insert(all.end(), level.afterBrake.begin(), level.afterBrake.end());
    return all;
}

DriveFigures driveKinematic(const levels::LevelData& level, const BusShape& bus, KinematicTuning tuning) {
    DriveFigures fig;
    std::vector<Footprint> obstacles;
    for (const auto& o : standingObstacles(level)) obstacles.push_back(footprintOf(o));
    Footprint finish = footprintOf(level.finish);

    double yaw = level.start.yaw;
    Vec2d rear = bus.rearAxleOf(level.start.position.x, level.start.position.z, yaw);
    double x = rear.x, z = rear.z, speed = 0, steer = 0;
    RouteFollower follower(level.route, bus);
    bool inFinish = false;

    for (double t = 0; t < tuning.timeLimit; t += tuning.dt) {
        DriveCommand cmd = follower.update(x, z, yaw, speed);
        // The finish brakes the bus to a stop the moment it is entered.
        if (inFinish) {
            cmd.brake = true;
            cmd.accelerate = false;
        }
        if (cmd.done || (inFinish && std::fabs(speed) < 0.05)) {
            fig.seconds = t;
            break;
        }
        // The wheels chase the commanded angle at a limited rate: with the default tuning, at most
        // 120 * 0.02 = 2.4 degrees per step.
        double dSteer =
            std::clamp(cmd.steerDeg - steer, -tuning.steerRate * tuning.dt, tuning.steerRate * tuning.dt);
        steer += dSteer;
        double v = std::fabs(speed);
        // At a standstill the commanded direction counts as the motion, so the accelerator can
        // pull away either way. While rolling, the old direction holds until the speed has braked
        // to zero.
        int moving = speed > 0 ? 1 : (speed < 0 ? -1 : cmd.direction);
        if (cmd.brake)
            v = std::max(0.0, v - tuning.brakeDecel * tuning.dt);
        else if (cmd.accelerate && moving == cmd.direction)
            v += tuning.accel * tuning.dt;
        else if (cmd.accelerate)
            v = std::max(0.0, v - tuning.brakeDecel * tuning.dt);  // gear against the motion
        else
            v = std::max(0.0, v - tuning.coastDecel * tuning.dt);
        if (v == 0) moving = cmd.direction;
        speed = moving * v;

        double ds = speed * tuning.dt;
        // Moving along the yaw at the middle of the step follows the arc more closely than using
        // the yaw at its start. Dividing by kDeg turns radians into degrees.
        double yawMid = yaw + 0.5 * ds * std::tan(steer * kDeg) / bus.wheelbase / kDeg;
        x += ds * std::sin(yawMid * kDeg);
        z += ds * std::cos(yawMid * kDeg);
        yaw += ds * std::tan(steer * kDeg) / bus.wheelbase / kDeg;
        fig.distance += std::fabs(ds);
        fig.seconds = t + tuning.dt;

        Footprint body = bus.footprint(x, z, yaw);
        for (size_t i = 0; i < obstacles.size(); ++i) {
            // Only obstacles near the bus can be the closest; skip the rest cheaply.
            double far = std::hypot(obstacles[i].cx - body.cx, obstacles[i].cz - body.cz) - 7.0 -
                         std::hypot(obstacles[i].hx, obstacles[i].hz);
            // far is a lower bound on the gap as long as the bus's half diagonal stays within the
            // 7 m allowed for it.
            if (far > fig.minClearance) continue;
            double g = gap(body, obstacles[i]);
            fig.minClearance = std::min(fig.minClearance, g);
            if (g <= 0 && !fig.touched) {
                fig.touched = true;
                fig.touchedObstacle = static_cast<int>(i);
            }
        }
        if (fig.touched) {
            fig.failure = "touched obstacle " + std::to_string(fig.touchedObstacle);
            break;
        }
        // Stays set even if the body rolls out again, which is why the overlap is tested afresh
        // after the loop.
        if (overlaps(body, finish)) inFinish = true;
    }
    fig.directionChanges = follower.directionChanges();
    Footprint body = bus.footprint(x, z, yaw);
    fig.finished = !fig.touched && overlaps(body, finish) && std::fabs(speed) < 0.1;
    if (!fig.finished && fig.failure.empty())
        fig.failure =
            fig.seconds >= tuning.timeLimit - tuning.dt ? "out of time" : "stopped outside the finish";
    return fig;
}

}  // namespace levelkit
