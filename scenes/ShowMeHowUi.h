// The "show me how" parts of the "GamePlay" scene: the pause panel's offer and the
// demonstration's banner, wired to the ShowMeHow component.
#pragma once

#include "core/World.h"
#include "game/levels/LevelManager.h"

namespace scenes {

// Builds under `canvas` (after the pause panel) and wires to `lm`'s panel and camera.
void buildShowMeHow(bp::World& world, bp::GameObject& canvas, bp::LevelManager& lm);

}  // namespace scenes
