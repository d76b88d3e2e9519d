#include "game/state/Splash.h"

#include "core/GameObject.h"
#include "core/World.h"

void Splash::Awake() {
    if (_instance && _instance.get() != this) {
        world().destroy(gameObject());
        return;
    }
    _instance = this;
    world().dontDestroyOnLoad(gameObject());
}
