// One level as a drivable scene: the level file built by the game's loader, every piece
// of it given its art, the theme's sky, light and surroundings, the dressed bus on the
// start marker (in reverse where the level starts so), a follow camera, the on-screen
// pedals, steering and direction buttons, and confetti when the bus reaches the bay.
// busparking --level N opens it; the tests and the screenshots use it too.
//
// The World needs its services installed first (physics, input, UI, render, audio as
// available); the builder only creates objects.
#pragma once

#include <string>

#include "core/World.h"
#include "game/art/LevelArt.h"
#include "game/levels/LevelData.h"

namespace scenes {

struct LevelSceneOptions {
    bool engineSound = true;  // synthesize the engine clips (a few tens of milliseconds)
    bool controls = true;     // the on-screen buttons
};

// Builds level `levelNumber` (0..119) from `levelDir` (the folder of level_NNN.json).
// Returns the level object, or null when the file cannot be read (the error, naming the
// file and the field, is logged; the scene then holds only the sky and a camera).
bp::GameObject* buildLevelScene(bp::World& world, int levelNumber, const std::string& levelDir);
bp::GameObject* buildLevelScene(bp::World& world, int levelNumber, const std::string& levelDir,
                                const LevelSceneOptions& options);

// Gives every piece of a built level (the tree LevelBuilder makes from `data`) its art:
// each LevelProp its model, the finish its glowing bay. Returns how many props were dressed.
int dressLevel(bp::GameObject& level, const levels::LevelData& data, bp::art::LevelArt& art);

// The art look of a level theme.
bp::art::Theme artTheme(levels::Theme theme);

// Which level the registered "Level" scene builds.
void setLevelSceneNumber(int levelNumber);
int levelSceneNumber();

// The folder of the level files: $BUSPARKING_ASSETS/levels when that is set, else the
// source tree's assets/levels.
std::string levelDirectory();

}  // namespace scenes
