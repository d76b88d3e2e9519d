// "MainMenu": the bus on display behind the main panel, the mode selection with its
// locks, one level grid per mode, the settings panel, the exit confirmation, the
// loading overlay and the two transition sweeps, wired to the menu components.
#pragma once

namespace bp {
class World;
}

namespace scenes {

inline constexpr const char* kMainMenu = "MainMenu";

// Link addresses of the main panel's two buttons (scene settings).
inline constexpr const char* kMoreGamesUrl = "https://lanternbay.games/";
inline constexpr const char* kNewsUrl = "https://lanternbay.games/news";

void buildMainMenuScene(bp::World& world);

}  // namespace scenes
