// How many stars a park earns. Each level's par comes from its reference route: the time
// the route takes at its own target speeds, plus a stop-and-go allowance for each change
// of direction it needs. Three stars for a park under par with no correction (no change
// of direction beyond those the route needs), two under twice the par, else one.
// Each level keeps its best under "BestStars"N.
#pragma once

#include <string>
#include <vector>

#include "game/levels/LevelData.h"

namespace bp {
class PrefStore;
}

namespace levels {

struct LevelPar {
    float seconds = 60.f;
    int directionChanges = 0;  // what the route itself needs
};

struct ParkAttempt {
    float seconds = 0.f;       // game time from the level's first frame to the finish
    int directionChanges = 0;  // presses of the direction control
};

LevelPar ParFor(const std::vector<Waypoint>& route, bool startsInReverse);
int StarsFor(const ParkAttempt& attempt, const LevelPar& par);

inline std::string bestStarsKey(int level) {
    return "BestStars" + std::to_string(level);
}
// Keeps the better of the stored best and `stars`; returns the best now stored.
int RecordBestStars(bp::PrefStore& prefs, int level, int stars);

}  // namespace levels
