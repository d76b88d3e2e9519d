// The "GamePlay" scene: one level per load. The level controller (LevelManager) with
// every field wired, the bus, the follow rig carrying the orbit camera, the heads-up
// display (level number, pause, settings, restart, skip-level), the driving controls of
// the three control types, the pause panel, the parking fill and the level-complete
// panel with its stars, the block-end pop-up, the level-5 controls hint, and the
// tutorial's overlays and hidden-control groups as named, inactive scene content.
//
// The scene keeps what the whole run needs alive: when no sound manager, progress holder
// or progress accessor lives yet (the game started straight into a level), it makes
// them, and restores the saved progress once, as the menu would have.
#pragma once

#include <string>

#include "core/World.h"
#include "game/levels/LevelTemplates.h"

namespace bp {
class LevelManager;
class CarsController;
}  // namespace bp

namespace scenes {

inline constexpr const char* kGamePlay = "GamePlay";

struct GamePlayOptions {
    // Synthesize the game's sounds when this scene has to make the sound manager
    // (a few tens of milliseconds, once a run); false gives silent stand-ins (tests).
    bool synthesizeSounds = true;
};

// Names of the scene's objects that other parts of the game reach by path.
struct GamePlayNames {
    static constexpr const char* canvas = "GamePlayCanvas";
    static constexpr const char* tutorial = "GamePlayCanvas/Tutorial";
};

// Level templates read from `levelDir` (the folder of level_NNN.json), the last two
// kept for instant restarts. One table serves every load of the scene.
levels::LevelTemplates makeLevelTemplates(const std::string& levelDir);

// Builds the scene into `world`, which must have its services installed (prefs,
// physics, input, UI; render and audio as available).
bp::LevelManager& buildGamePlayScene(bp::World& world, const levels::LevelTemplates& templates,
                                     const GamePlayOptions& options = {});

// Registers "GamePlay" over the level files in `levelDir`.
void registerGamePlayScene(bp::World& world, const std::string& levelDir,
                           const GamePlayOptions& options = {});

}  // namespace scenes
