/*
 * Passes the call on to the current LevelManager; without one, nothing happens.
 */
#include "game/levels/ParkingFillScript.h"

#include "game/levels/LevelManager.h"

namespace bp {

void ParkingFillScript::LevelCompleteCall() {
    if (LevelManager* lm = LevelManager::instance.get()) lm->LevelComplteCallBack();
}

}  // namespace bp
