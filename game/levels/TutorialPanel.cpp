/*
 * Switches its own object off at start if the stored "Tutorial" value is 1; without a store it
 * stays.
 */
#include "game/levels/TutorialPanel.h"

#include "core/GameObject.h"
#include "core/World.h"
#include "prefs/PrefStore.h"

namespace bp {

void TutorialPanel::Start() {
    const PrefStore* prefs = world().service<PrefStore>();
    if (prefs && prefs->getInt("Tutorial", 0) == 1) gameObject().setActive(false);
}

}  // namespace bp
