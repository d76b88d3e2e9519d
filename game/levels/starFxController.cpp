/*
 * Runs a countdown that switches on one star each time it expires, then lets one more delay pass
 * before isEnd stops it. Reset hides the stars and re-arms the countdown, from Start or the replay
 * key.
 */
#include "game/levels/starFxController.h"

#include <algorithm>

#include "core/Slot.h"
#include "core/World.h"
#include "input/Input.h"

namespace bp {

void starFxController::Awake() {
    bp::claimLatest(myStarFxController, *this);
}

void starFxController::Start() {
    Reset();
}

int starFxController::validEa() const {
    // Clamped at each use because ea is a public field; Update indexes starFX below this bound.
    return std::clamp(ea, 0, int(starFX.size()));
}

void starFxController::Reset() {
    for (size_t i = 0; i < 3 && i < starFX.size(); ++i)
        if (GameObject* s = starFX[i].get()) s->setActive(false);
    currentEa = 0;
    isEnd = false;
    currentDelay = delay;
}

void starFxController::Update() {
    if (!isEnd) {
        currentDelay -= world().time().deltaTime;
        if (currentDelay <= 0.f) {
            // With ea = 2 and delay = 0.5, stars light at about 0.5 s and 1 s, and isEnd is set at
            // about 1.5 s.
            if (currentEa >= validEa()) {
                isEnd = true;
                currentEa = 0;
                currentDelay = delay;
            } else {
                currentDelay = delay;
                if (GameObject* s = starFX[size_t(currentEa)].get()) s->setActive(true);
                ++currentEa;
            }
        }
    }
    if (const Input* in = world().service<Input>(); in && in->keyDown(Key::Down)) Reset();
}

}  // namespace bp
