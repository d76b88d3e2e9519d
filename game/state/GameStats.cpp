/*
 * Reads and writes integer progress counters in the world's preference store, with 0 as the
 * fallback for a missing counter. The static pair takes a World directly.
 */
#include "game/state/GameStats.h"

#include "core/GameObject.h"
#include "core/Slot.h"
#include "core/World.h"
#include "prefs/PrefStore.h"

void GameStats::Awake() {
    bp::claimFirst(Instance, *this, {.duplicate = bp::KeepFirst::Duplicate::Leave});
}

bp::PrefStore& GameStats::prefs() const {
    // Needs a PrefStore in the world; CurrentLevelOf and SetCurrentLevelOf cope without one.
    return *world().service<bp::PrefStore>();
}

int GameStats::get(const char* key) const {
    return prefs().getInt(key, 0);
}

void GameStats::set(const char* key, int v) {
    prefs().setInt(key, v);
}

int GameStats::CurrentLevelOf(const bp::World& world) {
    const bp::PrefStore* store = world.service<bp::PrefStore>();
    return store ? store->getInt(kCurrentLevelKey, 0) : 0;
}

void GameStats::SetCurrentLevelOf(bp::World& world, int level) {
    if (bp::PrefStore* store = world.service<bp::PrefStore>()) store->setInt(kCurrentLevelKey, level);
}
