// Drives a level with the autopilot on an ideal bicycle model of the bus (no tyres, no
// mass; the speed follows the pedals at fixed rates). levelgen uses it to prove a
// layout can be driven before writing it; the figures it returns are the same kind
// levelcheck measures on the physics bus.
#pragma once

#include <string>

#include "game/levels/BusShape.h"
#include "game/levels/LevelData.h"
#include "game/levels/RouteFollower.h"

namespace levelkit {

struct DriveFigures {
    bool finished = false;     // came to rest overlapping the finish volume
    bool touched = false;      // touched an obstacle
    int touchedObstacle = -1;  // its index in the level's active obstacle list
    double seconds = 0;
    double distance = 0;  // metres driven by the rear axle
    int directionChanges = 0;
    double minClearance = 1e9;  // metres between the body and the nearest obstacle
    std::string failure;        // why it failed, empty on success
};

struct KinematicTuning {
    double accel = 1.2;       // m/s^2 with the accelerator held
    double brakeDecel = 3.0;  // m/s^2 with the brake held
    double coastDecel = 0.3;  // m/s^2 with neither pedal
    double steerRate = 120;   // degrees per second the front wheels can turn
    double dt = 0.02;         // seconds, the physics step
    double timeLimit = 240;   // seconds
};

// The obstacles that stand while the level is driven: the main list and, on a level
// with a barrier, the after-brake layout (the barrier itself is open by then).
std::vector<levels::Obstacle> standingObstacles(const levels::LevelData& level);

DriveFigures driveKinematic(const levels::LevelData& level, const BusShape& bus, KinematicTuning tuning = {});

}  // namespace levelkit
