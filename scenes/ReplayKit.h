// The replays' part of the "GamePlay" scene. A normal load records its attempt (under
// the data directory's replays/ folder when there is one) and gets "watch replay" on
// its level-complete panel; a load that shows a replay (one is pending in the replay
// session) gets the replay player instead, with the driving controls, the heads-up
// display and the tutorial left out, and, when watched from the game, a "REPLAY" bar
// with a skip button.
#pragma once

#include <string>

#include "core/World.h"

namespace bp {
class LevelManager;
}

namespace scenes {

// Call while the scene is being built (inside its build scope), after the level
// controller, the driving controls and the level-complete panel exist.
void addReplayPart(bp::World& world, bp::LevelManager& lm, bp::GameObject& canvas,
                   const std::string& levelDir);

}  // namespace scenes
