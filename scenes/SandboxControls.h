// The sandbox's driver: merges the on-screen buttons (held while a pointer is down on
// them) and a gamepad into the bus's control state each frame. The arrow keys reach the
// bus directly through its own input reading.
#pragma once

#include "core/Component.h"
#include "core/World.h"
#include "game/vehicle/VehicelController.h"

namespace bp {

class SandboxControls : public Component {
    BP_COMPONENT(SandboxControls)
    BP_OPS(SandboxControls, BP_OP_INT(SandboxControls, Accelerate), BP_OP_INT(SandboxControls, Brake),
           BP_OP_INT(SandboxControls, SteerLeft), BP_OP_INT(SandboxControls, SteerRight),
           BP_OP(SandboxControls, ToggleDirection))
  public:
    Ref<VehicelController> bus;

    // 1 while held, 0 on release (pointer-down and pointer-up bindings).
    void Accelerate(int held) { accelerate_ = held != 0; }
    void Brake(int held) { brake_ = held != 0; }
    void SteerLeft(int held) { left_ = held != 0; }
    void SteerRight(int held) { right_ = held != 0; }
    void ToggleDirection();

    void Update() override;
    void remapRefs(const CloneMap& map) override { map.apply(bus); }

  private:
    bool accelerate_ = false, brake_ = false, left_ = false, right_ = false;
};

}  // namespace bp
