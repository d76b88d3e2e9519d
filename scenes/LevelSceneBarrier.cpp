/*
 * Opens the barrier once, in two steps: the trigger remembers the bus, then Update waits for its
 * brake. Leaving the trigger does not forget the bus, so braking later still counts.
 */
#include "scenes/LevelSceneBarrier.h"

#include "core/Animator.h"
#include "core/GameObject.h"

namespace bp {

void LevelSceneBarrier::OnTriggerEnter(GameObject& other) {
    if (other.root().tag != "Player") return;
    if (auto* vc = other.root().getComponent<VehicelController>()) bus_ = vc;
}

void LevelSceneBarrier::Update() {
    VehicelController* vc = bus_.get();
    if (opened_ || !vc || !vc->controls.Brake) return;
    GameObject* a = arm.get();
    Animator* anim = a ? a->getComponent<Animator>() : nullptr;
    // Returning before opened_ is set means a missing arm or Animator is tried again next update.
    if (!anim) return;
    anim->SetBool("IsOpen", true);
    anim->SetBool("IsClose", false);
    opened_ = true;
}

}  // namespace bp
