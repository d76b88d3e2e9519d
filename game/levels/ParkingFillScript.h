// On the parking-fill panel: its clip's end event calls LevelCompleteCall, which opens
// the level-complete screen through the level controller.
#pragma once

#include "core/Component.h"

namespace bp {

class ParkingFillScript : public Component {
    BP_COMPONENT(ParkingFillScript)
    BP_OPS(ParkingFillScript, BP_OP(ParkingFillScript, LevelCompleteCall))
  public:
    void LevelCompleteCall();
};

}  // namespace bp
