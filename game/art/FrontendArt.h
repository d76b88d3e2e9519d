// The front end's pictures, painted by code into bitmaps and registered as sprites:
//   studio_logo      the package splash's badge (a road winding up to a lantern)
//   title_bus        the game splash and menu title: a city bus on a sunny street
//   mode_classic mode_modern mode_challenge
//                    the mode cards: day city, evening business district, night port
//   level_open level_failed level_locked
//                    level cell faces (the failed face is light so a red tint reads red)
//   tilt_phone       the settings panel's tilt choice
// registerFrontendArt paints them all once and is cheap afterwards; registerStudioArt
// only the badge, so the first scene shows without waiting for the rest;
// registerSettingsArt only the settings panel's own, for a level opened first, whose
// frame should not wait for the menu's large pictures. paintPicture gives one at any
// size for tests and tools.
#pragma once

#include <string_view>

#include "render/Bitmap.h"

namespace frontend {

void registerStudioArt();
void registerSettingsArt();
void registerFrontendArt();
bp::Bitmap paintPicture(std::string_view name, int width, int height);

}  // namespace frontend
