// "MainMenu": the bus on display behind the main panel, the mode selection with its
// locks, one level grid per mode, the settings panel, the exit confirmation, the
// loading overlay and the two transition sweeps, wired to the menu components.
#pragma once

#include "scenes/GameScenes.h"

namespace bp {
class World;
}

namespace scenes {

// Link addresses of the main panel's two buttons (scene settings).
inline constexpr const char* kMoreGamesUrl = "https://lanternbay.games/";
inline constexpr const char* kNewsUrl = "https://lanternbay.games/news";

void buildMainMenuScene(bp::World& world);

}  // namespace scenes
