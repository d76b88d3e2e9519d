/*
 * Claims the shared slot for one SaveValues kept across loads.
 */
#include "game/state/SaveValues.h"

#include "core/GameObject.h"
#include "core/Slot.h"
#include "core/World.h"

void SaveValues::Awake() {
    if (!bp::claimFirst(_instance, *this, {.acrossLoads = true})) return;
}
