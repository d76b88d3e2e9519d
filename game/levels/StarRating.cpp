#include "game/levels/StarRating.h"

#include <algorithm>
#include <cmath>

#include "prefs/PrefStore.h"

namespace levels {

namespace {

// Seconds a stop, the gear change and pulling away again take, and the time to get
// going at the start; plus a margin for a driver who is not a robot.
constexpr float kStopAndGo = 4.f;
constexpr float kPullAway = 3.f;
constexpr float kMargin = 1.3f;

}  // namespace

LevelPar ParFor(const std::vector<Waypoint>& route, bool startsInReverse) {
    LevelPar par;
    float seconds = kPullAway;
    int changes = 0;
    int direction = startsInReverse ? -1 : 1;
    for (size_t i = 1; i < route.size(); ++i) {
        const Waypoint& a = route[i - 1];
        const Waypoint& b = route[i];
        const float length = std::hypot(b.x - a.x, b.z - a.z);
        seconds += length / std::max(b.speed, 0.1f);
        if (b.direction != direction) {
            ++changes;
            seconds += kStopAndGo;
            direction = b.direction;
        }
    }
    par.seconds = seconds * kMargin;
    par.directionChanges = changes;
    return par;
}

int StarsFor(const ParkAttempt& attempt, const LevelPar& par) {
    const bool corrected = attempt.directionChanges > par.directionChanges;
    if (!corrected && attempt.seconds <= par.seconds) return 3;
    if (attempt.seconds <= 2.f * par.seconds) return 2;
    return 1;
}

int RecordBestStars(bp::PrefStore& prefs, int level, int stars) {
    const std::string key = bestStarsKey(level);
    const int best = std::max(prefs.getInt(key, 0), stars);
    if (best != prefs.getInt(key, 0) || !prefs.hasKey(key)) prefs.setInt(key, best);
    return best;
}

}  // namespace levels
