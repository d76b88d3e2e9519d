// Where a bus's controls can be watched or replaced once per physics step, at the point
// they are final (after the player's controls were read, before the driving model uses
// them). The attempt recorder keeps them; a replay writes the recorded ones instead.
// Whoever taps claims `live`; an empty slot costs the step one branch.
#pragma once

#include "core/Component.h"
#include "core/Handle.h"
#include "game/vehicle/ControlState.h"

namespace bp {

class VehicelController;

class ControlTap {
  public:
    virtual ~ControlTap() = default;

    // Called from the bus's physics step with the controls it is about to drive by.
    virtual void stepControls(VehicelController& bus, ControlState& controls) = 0;

    static inline Ref<Component> live;
    static ControlTap* get() { return dynamic_cast<ControlTap*>(live.get()); }
};

}  // namespace bp
