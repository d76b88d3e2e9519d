#include "game/state/SaveValues.h"

#include "core/GameObject.h"
#include "core/World.h"

void SaveValues::Awake() {
    if (_instance && _instance.get() != this) {
        world().destroy(gameObject());
        return;
    }
    _instance = this;
    world().dontDestroyOnLoad(gameObject());
}
