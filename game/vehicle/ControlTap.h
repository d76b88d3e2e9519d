// Where a bus's controls can be watched or replaced once per physics step, at the point
// they are final (after the player's controls were read, before the driving model uses
// them). The attempt recorder keeps them; a replay writes the recorded ones instead.
// Whoever taps claims the slot; an empty slot costs the step one check.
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

    // The tapping component claims the slot with itself; a destroyed one reads as empty.
    // The tap is kept beside the slot, so a step pays a generation check, not a cast.
    static void claim(Component& owner, ControlTap& tap) {
        live_ = &owner;
        tap_ = &tap;
    }
    static void release(const Component& owner) {
        if (live_.get() == &owner) live_ = nullptr;
    }
    static ControlTap* get() { return live_.get() ? tap_ : nullptr; }

  private:
    static inline Ref<Component> live_;
    static inline ControlTap* tap_ = nullptr;
};

}  // namespace bp
