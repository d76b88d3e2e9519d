/*
 * Hides the locks of unlocked levels once, at start; a later unlockLevel raises the count in the
 * LevelHandler without touching the locks.
 */
#include "game/frontend/LevelSelection.h"

#include "core/GameObject.h"
#include "core/World.h"

void LevelSelection::Start() {
    if (!levelHandler) return;
    // Bounded by both sizes: 3 unlocked with 10 locks hides entries 0 to 2.
    for (int i = 0; i < levelHandler->LevelsUnlocked && i < static_cast<int>(Locks.size()); ++i)
        if (bp::GameObject* lock = Locks[static_cast<size_t>(i)].get()) lock->setActive(false);
}

void LevelSelection::remapRefs(const bp::CloneMap& map) {
    for (auto& r : Locks) map.apply(r);
}

void LevelSelection::OnLevelSelect(int levelNumber) {
    if (levelHandler && levelHandler->LevelsUnlocked >= levelNumber) levelHandler->CurrentLevel = levelNumber;
}

void LevelSelection::unlockLevel() {
    if (levelHandler && levelHandler->CurrentLevel <= levelHandler->LevelsUnlocked)
        ++levelHandler->LevelsUnlocked;
}
