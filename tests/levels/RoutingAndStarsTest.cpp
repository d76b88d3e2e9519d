// The rules a finished or crashed level follows: where the next-level routing sends the
// player (the whole table after a crash, with the mended rows marked), and how many
// stars a park earns against its level's par.
#include <gtest/gtest.h>

#include "game/levels/NextLevelRouting.h"
#include "game/levels/StarRating.h"
#include "prefs/MemoryPrefStore.h"

namespace levels {
namespace {

enum class Goes { GamePlay, PopUp, Menu, BlockThenGamePlay, PopUpThenMenu };

Goes outcome(const RoutingOutcome& o) {
    if (o.blockCompletion) return o.scene == "GamePlay" ? Goes::BlockThenGamePlay : Goes::Menu;
    if (o.showPopUp) return o.scene.empty() ? Goes::PopUp : Goes::PopUpThenMenu;
    return Goes::GamePlay;
}

// Routing after a crash (c: the level after the advance; a crash never closes a block).
struct CrashRow {
    int unlockedLo, unlockedHi;
    std::vector<int> levels;
    Goes goes;
    bool mended;  // the bare rule list would leave the player on the level
};

TEST(NextLevelRouting, AfterACrashEveryRowOfTheTable) {
    auto range = [](int a, int b) {
        std::vector<int> v;
        for (int i = a; i <= b; ++i) v.push_back(i);
        return v;
    };
    auto join = [](std::vector<int> a, const std::vector<int>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const std::vector<int> inBlocks = join(join(range(1, 39), range(41, 79)), range(81, 119));
    const CrashRow rows[] = {
        {0, 39, inBlocks, Goes::GamePlay, false},
        {0, 39, {40, 80}, Goes::PopUp, false},
        // The list holding 40 entries does not close the block again after a crash.
        {40, 40, range(1, 39), Goes::GamePlay, true},
        {40, 40, {40}, Goes::GamePlay, true},
        {40, 40, range(41, 79), Goes::GamePlay, true},
        {40, 40, {80}, Goes::PopUp, true},
        {40, 40, range(81, 119), Goes::GamePlay, true},
        {41, 79, inBlocks, Goes::GamePlay, false},
        {41, 79, {40}, Goes::GamePlay, true},  // the dead end: nothing applied
        {41, 79, {80}, Goes::PopUp, false},
        {80, 80, range(1, 80), Goes::GamePlay, true},
        {80, 80, range(81, 119), Goes::GamePlay, true},  // and the failed list is kept
        {81, 120, join(range(1, 119), {}), Goes::GamePlay, false},
    };
    for (const CrashRow& row : rows)
        for (int n = row.unlockedLo; n <= row.unlockedHi; ++n)
            for (int c : row.levels) {
                const RoutingOutcome o = RouteNextLevel({c, n, false});
                EXPECT_EQ(outcome(o), row.goes) << "n " << n << " c " << c;
                if (row.goes == Goes::GamePlay) {
                    EXPECT_EQ(o.scene, "GamePlay") << "n " << n << " c " << c;
                }
                if (row.goes == Goes::PopUp) {
                    EXPECT_TRUE(o.scene.empty()) << "n " << n << " c " << c;
                }
                EXPECT_FALSE(o.blockCompletion) << "a crash never closes a block: n " << n << " c " << c;
                if (!row.mended) {
                    EXPECT_FALSE(o.fallback) << "n " << n << " c " << c;
                }
            }
}

// Going on from a completed level: the success that brings the list to 40 or 80
// closes the block once.
TEST(NextLevelRouting, GoingOnFromACompletedLevel) {
    struct Case {
        int c, n;
        bool justClosed;
        Goes goes;
    } cases[] = {
        {5, 5, true, Goes::GamePlay},
        {40, 39, true, Goes::PopUp},              // level 39 done with fewer than 40 completed
        {40, 40, true, Goes::Menu},               // the first block closes
        {12, 40, true, Goes::Menu},               // closed by a replayed gap, next level at most 80
        {80, 40, true, Goes::Menu},               // the pop-up shows until the menu takes over
        {95, 40, true, Goes::BlockThenGamePlay},  // closed, and the next level is in the third block
        {40, 40, false, Goes::GamePlay},          // a replay of a done level: no second closing
        {80, 80, true, Goes::Menu},
        {80, 79, true, Goes::PopUp},
        {100, 85, true, Goes::GamePlay},
    };
    for (const Case& k : cases) {
        const RoutingOutcome o = RouteNextLevel({k.c, k.n, k.justClosed});
        EXPECT_EQ(outcome(o), k.goes) << "c " << k.c << " n " << k.n;
        if (k.goes == Goes::Menu) {
            EXPECT_EQ(o.scene, "MainMenu");
        }
    }
}

TEST(StarRating, ParComesFromTheRouteAndItsDirectionChanges) {
    // 30 m at 2 m/s forward, then 10 m at 1 m/s in reverse.
    const std::vector<Waypoint> route = {{0, 0, 1, 2}, {0, 30, 1, 2}, {0, 20, -1, 1}};
    const LevelPar par = ParFor(route, false);
    EXPECT_EQ(par.directionChanges, 1);
    EXPECT_NEAR(par.seconds, (3.f + 15.f + 10.f + 4.f) * 1.3f, 1e-3f);
    EXPECT_EQ(ParFor(route, true).directionChanges, 2) << "a reverse start needs a change first";
}

TEST(StarRating, StarsForTheAttempt) {
    const LevelPar par{.seconds = 40.f, .directionChanges = 1};
    struct Case {
        float seconds;
        int changes;
        int stars;
    } cases[] = {
        {30.f, 1, 3}, {40.f, 1, 3},  {40.1f, 1, 2},  // at par is still three
        {30.f, 2, 2},                                // a correction costs the third star
        {80.f, 0, 2}, {80.1f, 1, 1}, {200.f, 5, 1},
    };
    for (const Case& c : cases) EXPECT_EQ(StarsFor({c.seconds, c.changes}, par), c.stars) << c.seconds;
}

TEST(StarRating, EachLevelKeepsItsBest) {
    bp::MemoryPrefStore prefs;
    EXPECT_EQ(RecordBestStars(prefs, 7, 2), 2);
    EXPECT_EQ(RecordBestStars(prefs, 7, 1), 2);
    EXPECT_EQ(prefs.getInt("BestStars7", 0), 2);
    EXPECT_EQ(RecordBestStars(prefs, 7, 3), 3);
    EXPECT_FALSE(prefs.hasKey("BestStars8"));
}

}  // namespace
}  // namespace levels
