// The two ways a component class fills its static instance slot (`Instance`,
// `_instance`, ... each class keeps its own name), called from its Awake:
//
//   void Splash::Awake() {
//       if (!bp::claimFirst(_instance, *this, {.acrossLoads = true})) return;  // a duplicate
//       ...
//   }
//   void VehicelController::Awake() { bp::claimLatest(Instance, *this); ... }
//
// The slot is a generation-checked Ref: once its object is destroyed it reads as empty,
// and the next instance to wake takes it.
#pragma once

#include "core/Component.h"
#include "core/GameObject.h"
#include "core/Handle.h"
#include "core/World.h"

namespace bp {

struct KeepFirst {
    // What happens to a later instance while the first one lives.
    enum class Duplicate {
        DestroyObject,     // its whole object goes
        DestroyComponent,  // only the component goes: the object may carry other things
        Leave,             // it stays, outside the slot
    };
    Duplicate duplicate = Duplicate::DestroyObject;
    bool acrossLoads = false;  // the first instance's object survives scene loads
};

// The first live instance keeps the slot. True when `self` holds it; false for a
// duplicate, which has been dealt with as the policy says (the caller's Awake stops).
template <class T>
bool claimFirst(Ref<T>& slot, T& self, const KeepFirst& policy = {}) {
    if (slot && slot.get() != &self) {
        switch (policy.duplicate) {
            case KeepFirst::Duplicate::DestroyObject:
                self.world().destroy(self.gameObject());
                break;
            case KeepFirst::Duplicate::DestroyComponent:
                self.world().destroy(self);
                break;
            case KeepFirst::Duplicate::Leave:
                break;
        }
        return false;
    }
    slot = &self;
    if (policy.acrossLoads) self.world().dontDestroyOnLoad(self.gameObject());
    return true;
}

// The latest instance to wake overwrites the slot.
template <class T>
void claimLatest(Ref<T>& slot, T& self) {
    slot = &self;
}

}  // namespace bp
