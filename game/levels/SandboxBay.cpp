/*
 * Bursts the confetti whenever something enters whose root object is tagged Player, so child
 * colliders count too.
 */
#include "game/levels/SandboxBay.h"

#include "core/GameObject.h"
#include "core/World.h"

namespace bp {

void SandboxBay::OnTriggerEnter(GameObject& other) {
    if (other.root().tag != "Player") return;
    if (ConfettiEmitter* c = confetti.get()) c->Burst();
}

}  // namespace bp
