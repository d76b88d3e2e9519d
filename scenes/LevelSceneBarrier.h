// The brake lesson's barrier in the drivable level scene: once the bus has entered the
// brake prompt, pressing the brake lifts the barrier (as the level controller does in
// the game), so the road to the bay opens and the level can be driven to the end.
#pragma once

#include "core/Component.h"
#include "core/World.h"
#include "game/vehicle/VehicelController.h"

namespace bp {

class LevelSceneBarrier : public Component {
    BP_COMPONENT(LevelSceneBarrier)
  public:
    Ref<GameObject> arm;  // the barrier's arm, carrying its Animator

    void OnTriggerEnter(GameObject& other) override;
    void Update() override;
    void remapRefs(const CloneMap& map) override {
        map.apply(arm);
        map.apply(bus_);
    }

  private:
    Ref<VehicelController> bus_;  // set when the bus has entered the prompt
    bool opened_ = false;
};

}  // namespace bp
