// A level seen from above, for reviewing layouts: ground, obstacles, the finish and
// prompt volumes, the barrier, the start pose and the reference route (forward runs
// blue, reverse runs red), written as a PNG.
#pragma once

#include <string>

#include "game/levels/LevelData.h"

namespace levelcheck {

// `pixelsPerMetre` sets the scale; returns false when the file cannot be written.
bool writeLevelMap(const levels::LevelData& level, const std::string& path, double pixelsPerMetre = 4.0);

}  // namespace levelcheck
