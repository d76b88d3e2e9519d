/*
 * Turns a level number and an unlocked count into a scene, a pop-up or a block completion through
 * a sequence of independent tests, without touching game state.
 */
#include "game/levels/NextLevelRouting.h"

namespace levels {

RoutingOutcome RouteNextLevel(const RoutingInput& in) {
    const int c = in.level;
    const int n = in.unlocked;
    RoutingOutcome out;
    auto load = [&](const char* scene) { out.scene = scene; };
    const bool closes = in.blockJustClosed && (n == 40 || n == 80);

    if (c == 40 && n < 40) out.showPopUp = true;
    if (c < 40 && n < 40) load("GamePlay");
    if (c != 40 && c < 80 && n < 80) load("GamePlay");
    // With c = 20 and n = 40 on a closing success, the test above picks "GamePlay" and this one
    // replaces it with "MainMenu".
    if (n == 40 && closes) {
        out.blockCompletion = true;
        load("MainMenu");
    }
    if (c == 80 && n < 80) out.showPopUp = true;
    if (n == 80 && closes) {
        out.blockCompletion = true;
        load("MainMenu");
    }
    if (c > 80) load("GamePlay");
    if (n > 80) load("GamePlay");

    if (out.scene.empty() && !out.showPopUp) {
        out.fallback = true;
        load("GamePlay");
    }
    return out;
}

}  // namespace levels
