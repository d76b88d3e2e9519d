#include "game/state/Splash.h"

#include "core/GameObject.h"
#include "core/Slot.h"
#include "core/World.h"

void Splash::Awake() {
    if (!bp::claimFirst(_instance, *this, {.acrossLoads = true})) return;
}
