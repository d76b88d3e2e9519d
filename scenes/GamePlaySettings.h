// The in-game settings panel's place in the "GamePlay" scene. The settings panel's own
// builder fills it; the level controller opens it (SettingPanelClick) and closes it
// (SettingPanelClose), which brings the orbit camera back.
#pragma once

#include "core/World.h"

namespace bp {
class LevelManager;
}

namespace scenes {

// Builds the settings panel under `canvas` (inactive) and returns it; null while the
// game has no in-game settings panel, in which case the settings button is not shown.
bp::GameObject* addGamePlaySettingsPanel(bp::World& world, bp::GameObject& canvas, bp::LevelManager& level);

}  // namespace scenes
