// The tuning record of one bus: brakes, gear table, steering rates, speed upgrade.
#pragma once

#include <vector>

#include "game/vehicle/Gear.h"

namespace bp {

struct Buse {
    int DefaultBrakeForce = 0;          // brake torque per rear wheel, N·m
    std::vector<Gear> Gears{};          // first gear first, rising shift speeds; at least one
    float TurnForce = 0.f;              // per-bus steering step (does not reach the steering)
    float BackToNormalTurnForce = 0.f;  // added to the controller's return rate, hundredths per step
    int UpgradedMaxSpeed = 0;           // added to the controller's speed limit, speed units
};

}  // namespace bp
