#include "game/state/GameStats.h"

#include "core/GameObject.h"
#include "core/World.h"
#include "prefs/PrefStore.h"

void GameStats::Awake() {
    if (!Instance) Instance = this;
}

bp::PrefStore& GameStats::prefs() const {
    return *world().service<bp::PrefStore>();
}

int GameStats::get(const char* key) const {
    return prefs().getInt(key, 0);
}

void GameStats::set(const char* key, int v) {
    prefs().setInt(key, v);
}
