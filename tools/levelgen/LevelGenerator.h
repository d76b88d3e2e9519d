// Makes the generated levels from the committed parameters: each level is a chain of
// course pieces (straights, turns, S-bends, slaloms, gates) ending in a bay, with the
// obstacles set at a chosen clearance from the swept path of the bus. Difficulty rises
// inside each block by shrinking the clearances and turn radii and lengthening the
// course. Everything is derived from the level number and the seed with our own
// random generator, so the same parameters give byte-identical files on every run.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "game/levels/BusShape.h"
#include "game/levels/LevelData.h"

namespace levelkit {

// A value that moves from `easy` (the block's first level) to `hard` (its last).
struct Ramp {
    double easy = 0, hard = 0;
    double at(double t) const { return easy + (hard - easy) * t; }
};

struct BlockParams {
    std::string name;  // "classic"
    int first = 0;     // level number of the block's first level
    int count = 40;
    levels::Theme theme = levels::Theme::CityDay;
    Ramp clearance{1.6, 0.8};             // metres from the swept bus to the lane's obstacles
    Ramp gateClearance{1.2, 0.6};         // metres each side in a gate
    Ramp bayClearance{1.2, 0.6};          // metres between the parked bus and its neighbours
    Ramp turnRadius{22, 13};              // metres, rear-axle radius of turns
    Ramp pieces{2, 5};                    // course pieces before the bay
    Ramp laneSpeed{4.5, 3.5};             // m/s on straights
    Ramp reverseBay{0, 0.6};              // chance of parking in reverse
    int reverseStartEvery = 0;            // every n-th level starts in reverse, 0 never
    std::vector<std::string> pieceKinds;  // straight, turn, sbend, slalom, gate, chicane
    std::vector<std::string> edgeShapes;  // obstacle shapes lining the lane
    std::vector<std::string> decorations;
};

struct GeneratorParams {
    uint64_t seed = 1;
    int firstGenerated = 5;  // levels below are shaped by hand and left alone
    double waypointSpacing = 1.5;
    BusShape bus;
    std::vector<BlockParams> blocks;
};

// Reads tools/levelgen/params.json; on a bad file returns nothing and sets `error`.
std::optional<GeneratorParams> readParams(const std::string& path, std::string& error);

struct GeneratedLevel {
    levels::LevelData data;
    double clearance = 0;  // lane clearance finally used, metres
    int attempts = 0;      // layouts tried before one drove clean
    std::string error;     // non-empty when no layout could be driven
};

GeneratedLevel generateLevel(const GeneratorParams& params, int level);

}  // namespace levelkit
