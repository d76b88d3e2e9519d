// The difficulty curve as a picture: one dot per level coloured by block, the mean of
// each block's first and last ten levels as bars, drawn into a bitmap with labels in
// the game's own font and written as a PNG.
#pragma once

#include <string>
#include <vector>

namespace levelcheck {

struct PlotPoint {
    int level = 0;
    double value = 0;
    bool passed = true;
};

// Returns false when the file cannot be written.
bool writeDifficultyPlot(const std::vector<PlotPoint>& points, const std::string& path);

}  // namespace levelcheck
