#include "game/state/Splash.h"

#include "core/GameObject.h"
#include "core/Slot.h"
#include "core/World.h"

void Splash::Awake() {
    // A duplicate's object is already on its way out; it must not schedule the menu.
    if (!bp::claimFirst(_instance, *this, {.acrossLoads = true})) duplicate_ = true;
}

void Splash::Start() {
    if (duplicate_) return;
    Invoke("NextScene", kMenuDelay);
    if (bp::Component* analytics = world().findComponentByClass("AnalyticsManager");
        analytics && analytics->isActiveAndEnabled())
        analytics->callOp("SimpleEvent", bp::OpArg::ofString("GameStart"));
    world().time().targetFrameRate = kFrameRate;
}

void Splash::NextScene() {
    world().loadSceneAsync(kMenuScene);
}
