// One level's art: the level file built by the game's loader as a template, every piece
// of it given its art, with the theme's sky, light and surroundings. The "GamePlay"
// scene's level controller copies it.
#pragma once

#include <string>

#include "core/World.h"
#include "game/art/LevelArt.h"
#include "game/levels/LevelData.h"
#include "game/levels/LevelTemplates.h"

namespace scenes {

// Builds level `levelNumber` (0..119) from `levelDir` (the folder of level_NNN.json) as a
// template: the level's objects dressed in their art, its theme's sun and sky, the
// district around the lot and the bay's confetti, all under the level's root. An
// unreadable file builds nothing; the error names the file and the field (and is logged).
levels::BuiltLevel buildLevelTemplate(bp::World& world, int levelNumber, const std::string& levelDir);

// Gives every piece of a built level (the tree LevelBuilder makes from `data`) its art:
// each LevelProp its model, the finish its glowing bay. Returns how many props were dressed.
int dressLevel(bp::GameObject& level, const levels::LevelData& data, bp::art::LevelArt& art);

// The folder of the level files: $BUSPARKING_ASSETS/levels when that is set, else the
// source tree's assets/levels.
std::string levelDirectory();

}  // namespace scenes
