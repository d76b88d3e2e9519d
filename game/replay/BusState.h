// What the replay files take from a live bus and give back to it: the step's controls
// in the file's form, the digest of the bus's tuning, its pose and the pose hash.
#pragma once

#include <cstdint>

#include "game/replay/AttemptRecord.h"
#include "game/vehicle/ControlState.h"

namespace bp {
class VehicelController;
}

namespace replay {

StepControls toStep(const bp::ControlState& c, bool barrierRaised);
void applyStep(const StepControls& s, bp::ControlState& c);

// Everything the bus was tuned with that changes how it drives (the steering
// sensitivity, a player's setting, is kept apart): the controller's rates and limits, the
// tuning record and its gears, the wheels and the body.
uint64_t tuningDigest(const bp::VehicelController& bus);

Pose poseOf(const bp::VehicelController& bus);
// The pose with the velocities and the driving model's own state (gear, steering
// input): two runs that agree on it drive on identically.
uint64_t poseHash(const bp::VehicelController& bus);

}  // namespace replay
