#include "game/frontend/FrontendCalls.h"

#include <algorithm>
#include <cmath>

#include "core/Log.h"
#include "core/World.h"
#include "game/frontend/SoundManager.h"
#include "prefs/PrefStore.h"

namespace frontend {

void show(const bp::Ref<bp::GameObject>& object, bool on, const char* what) {
    if (bp::GameObject* o = object.get()) {
        o->setActive(on);
        return;
    }
    bp::logError("menu: the %s is not set in the scene; it cannot be switched %s", what, on ? "on" : "off");
}

void adManager(bp::World& world, std::string_view op) {
    // The ad manager keeps itself across loads; reached by name so the menus work the
    // same with or without the ad layer in the build.
    bp::Component* ads = world.findComponentByClass("MyAdsManager");
    if (!ads || !ads->isActiveAndEnabled()) return;
    if (!ads->callOp(op, {}))
        bp::logWarn("menu: the ad manager has no operation %.*s", int(op.size()), op.data());
}

void buttonClick() {
    if (SoundManager* sm = SoundManager::Instance.get()) sm->ButtonClickSound();
}

float storedVolume(const bp::PrefStore* prefs, const char* key) {
    if (!prefs) return 1.f;
    float v = prefs->getFloat(key, 1.f);
    if (!std::isfinite(v)) return 1.f;
    return std::clamp(v, 0.f, 1.f);
}

}  // namespace frontend
