#include "game/state/Splash.h"

#include "core/GameObject.h"
#include "core/World.h"

void Splash::Awake() {
    if (_instance && _instance.get() != this) {
        duplicate_ = true;
        world().destroy(gameObject());
        return;
    }
    _instance = this;
    world().dontDestroyOnLoad(gameObject());
}

void Splash::Start() {
    if (duplicate_) return;
    Invoke("NextScene", kMenuDelay);
    if (bp::Component* analytics = world().findComponentByClass("AnalyticsManager");
        analytics && analytics->isActiveAndEnabled())
        analytics->callOp("GameStart", {});
    world().time().targetFrameRate = kFrameRate;
}

void Splash::NextScene() {
    world().loadSceneAsync(kMenuScene);
}
