// Progress bookkeeping: the edge cases of the stored lists, the selection-grid states,
// and the property that a restart restores exactly the lists held in memory.
#include <gtest/gtest.h>

#include <random>

#include "TestWorld.h"
#include "game/state/GameStats.h"
#include "game/state/Progress.h"
#include "game/state/SaveValues.h"
#include "game/state/Splash.h"
#include "prefs/MemoryPrefStore.h"

using namespace progress;
using List = std::vector<int>;

namespace {

// One run of the game on a store that outlives it.
struct GameRun {
    bp::test::TestWorld w;
    SaveValues* save;
    GameStats* stats;

    explicit GameRun(bp::PrefStore& prefs) {
        Splash::isoneTime = false;
        SaveValues::_instance.reset();
        GameStats::Instance.reset();
        w->provide<bp::PrefStore>(&prefs);
        bp::World::BuildScope scope(w.world);
        auto& o = w->createObject("State");
        save = &o.addComponent<SaveValues>();
        stats = &o.addComponent<GameStats>();
    }
    void menuStart() { LoadProgressOnce(stats->prefs(), *save); }
};

TEST(Progress, FreshStoreReadsDefaultsAndSeedsLevelZero) {
    bp::MemoryPrefStore prefs;
    GameRun run(prefs);
    for (const char* k :
         {"currentLevel", "UnlockLevel", "FailedLevel", "Tutorial", "SkipCounter", "CoinCount"})
        EXPECT_EQ(prefs.getInt(k, 0), 0) << k;
    run.menuStart();
    EXPECT_EQ(run.save->unlockLvl, List{0});
    EXPECT_TRUE(run.save->FailedLvl.empty());
    EXPECT_TRUE(Splash::isoneTime);
}

TEST(Progress, CompletingLevelZeroOnAFreshStoreChangesOnlyCurrentUnlockAndTheLevel) {
    bp::MemoryPrefStore prefs;
    GameRun run(prefs);
    run.menuStart();
    EXPECT_FALSE(RecordSuccess(prefs, *run.save).wrapped);
    EXPECT_EQ(prefs.getInt("CurrentUnlock", -1), 0);
    EXPECT_EQ(run.save->unlockLvl, List{0});
    EXPECT_EQ(run.stats->UnlockLevel(), 0);
    EXPECT_EQ(run.stats->CurrentLevel(), 1);
    EXPECT_FALSE(prefs.hasKey("SaveUnlockLvl0"));
}

TEST(Progress, CompletingAFailedLevelMovesItAndLeavesTheStaleEntryPastTheEnd) {
    bp::MemoryPrefStore prefs;
    GameRun run(prefs);
    run.menuStart();
    for (int lvl : {3, 5}) {
        run.stats->CurrentLevel(lvl);
        RecordFailure(prefs, *run.save);
    }
    EXPECT_EQ(run.save->FailedLvl, (List{3, 5}));
    run.stats->CurrentLevel(3);
    RecordSuccess(prefs, *run.save);
    EXPECT_EQ(run.save->unlockLvl, (List{0, 3}));
    EXPECT_EQ(run.save->FailedLvl, List{5});
    EXPECT_EQ(prefs.getInt("SaveFailedLvl0", -1), 5);
    EXPECT_EQ(prefs.getInt("SaveFailedLvl1", -1), 5);  // untouched past the new end
    EXPECT_EQ(prefs.getInt("SaveUnlockLvl1", -1), 3);
    EXPECT_EQ(run.stats->UnlockLevel(), 1);
    EXPECT_EQ(run.stats->FailedLevel(), 2);  // the list did not empty
    EXPECT_EQ(run.stats->CurrentLevel(), 4);
    // Completing the last failed level empties the list, and the crash count goes to 0.
    run.stats->CurrentLevel(5);
    RecordSuccess(prefs, *run.save);
    EXPECT_TRUE(run.save->FailedLvl.empty());
    EXPECT_EQ(run.stats->FailedLevel(), 0);
}

TEST(Progress, CrashCountingAndListing) {
    struct Case {
        const char* name;
        List unlocked;
        int level;
        int crashes;
        List failedAfter;
    };
    const Case cases[] = {
        {"two crashes on one level list it once", {0}, 7, 2, {7}},
        {"a crash on a completed level is counted but not listed", {0, 7}, 7, 1, {}},
        {"a crash on level 0 is not listed (it is the seed)", {0}, 0, 1, {}},
    };
    for (const Case& c : cases) {
        bp::MemoryPrefStore prefs;
        GameRun run(prefs);
        run.save->unlockLvl = c.unlocked;
        run.stats->CurrentLevel(c.level);
        for (int i = 0; i < c.crashes; ++i) RecordFailure(prefs, *run.save);
        EXPECT_EQ(run.stats->FailedLevel(), c.crashes) << c.name;
        EXPECT_EQ(run.save->FailedLvl, c.failedAfter) << c.name;
    }
}

TEST(Progress, CompletingTheLastLevelRecordsItThenWraps) {
    bp::MemoryPrefStore prefs;
    GameRun run(prefs);
    run.menuStart();
    run.stats->CurrentLevel(119);
    run.save->FailedLvl = {119};
    auto result = RecordSuccess(prefs, *run.save);
    EXPECT_TRUE(result.wrapped);
    EXPECT_TRUE(result.newlyListed);
    EXPECT_EQ(run.stats->CurrentLevel(), 0);
    EXPECT_EQ(prefs.getInt("CurrentUnlock", -1), 119);
    EXPECT_EQ(run.save->unlockLvl, (List{0, 119}));
    EXPECT_TRUE(run.save->FailedLvl.empty());
    EXPECT_EQ(run.stats->UnlockLevel(), 1);
    // A second completion of 119 lists nothing new but still wraps.
    run.stats->CurrentLevel(119);
    result = RecordSuccess(prefs, *run.save);
    EXPECT_TRUE(result.wrapped);
    EXPECT_FALSE(result.newlyListed);
    EXPECT_EQ(run.stats->UnlockLevel(), 1);
}

TEST(Progress, SecondMenuStartInARunDoesNotReload) {
    bp::MemoryPrefStore prefs;
    GameRun run(prefs);
    run.menuStart();
    run.stats->CurrentLevel(3);
    RecordSuccess(prefs, *run.save);  // the store now lists 0 and 3
    run.stats->CurrentLevel(6);
    RecordFailure(prefs, *run.save);
    // What the run holds in memory differs from the store: a second load would add to it.
    run.save->unlockLvl = {0, 9};
    run.save->FailedLvl = {};
    run.menuStart();
    EXPECT_EQ(run.save->unlockLvl, (List{0, 9}));
    EXPECT_TRUE(run.save->FailedLvl.empty());
}

TEST(Progress, AdvanceStopsOnTheLastLevelAndBlockCompletionResets) {
    bp::MemoryPrefStore prefs;
    GameRun run(prefs);
    run.stats->CurrentLevel(118);
    AdvanceLevel(prefs);
    AdvanceLevel(prefs);
    EXPECT_EQ(run.stats->CurrentLevel(), 119);
    SaveValues::isModernMode = true;
    run.save->FailedLvl = {41, 42};
    run.stats->FailedLevel(5);
    ApplyBlockCompletion(prefs, *run.save);
    EXPECT_FALSE(SaveValues::isModernMode);
    EXPECT_TRUE(Splash::isBackFromGameplay);
    EXPECT_EQ(run.stats->FailedLevel(), 0);
    EXPECT_TRUE(run.save->FailedLvl.empty());
    Splash::isBackFromGameplay = false;
}

TEST(Progress, GridStatesAndChoiceGate) {
    bp::MemoryPrefStore prefs;
    GameRun run(prefs);
    // 2 is in both lists (completed after a crash, then its failed entry came back from
    // an older save); 80 failed; 0, 20 and 40 failed but never show it.
    run.save->unlockLvl = {0, 1, 2};
    run.save->FailedLvl = {3, 20, 40, 2, 80, 0};
    struct Case {
        int level;
        LevelState state;
        bool refusedAfterTutorial;
    };
    const Case cases[] = {
        {1, LevelState::Unlocked, false}, {3, LevelState::Failed, false},  {20, LevelState::Locked, false},
        {40, LevelState::Open, false},    {80, LevelState::Failed, false}, {0, LevelState::Unlocked, false},
        {2, LevelState::Failed, false},   {5, LevelState::Locked, true},   {119, LevelState::Locked, true},
        {81, LevelState::Locked, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StateForGrid(*run.save, c.level), c.state) << c.level;
        // Any Tutorial value but 0 closes the locked cells, not only 1.
        for (int tutorial : {1, 2, -1})
            EXPECT_EQ(IsChoiceRefused(*run.save, c.level, tutorial), c.refusedAfterTutorial)
                << c.level << " tutorial " << tutorial;
        EXPECT_FALSE(IsChoiceRefused(*run.save, c.level, 0)) << c.level;
    }
}

TEST(Progress, LoadsAStoreWrittenWithoutCountsAndRecoversWhatTheCountersMiss) {
    // A store from the plain rules: the seed 0, then 1, 2 and 5 completed ("UnlockLevel"
    // 3, one short of the entries), crashes on 5, 6 and 6 ("FailedLevel" 3), and the stale
    // copy of 6 left behind when completing 5 shortened the failed list.
    bp::MemoryPrefStore prefs;
    prefs.setInt("CurrentUnlock", 5);
    prefs.setInt("UnlockLevel", 3);
    const List unlocked = {0, 1, 2, 5};
    for (size_t n = 0; n < unlocked.size(); ++n) prefs.setInt(unlockKey(int(n)), unlocked[n]);
    prefs.setInt("FailedLevel", 3);
    prefs.setInt(failedKey(0), 6);
    prefs.setInt(failedKey(1), 6);  // stale copy past the shortened list
    GameRun run(prefs);
    run.menuStart();
    EXPECT_EQ(run.save->unlockLvl, unlocked);
    EXPECT_EQ(run.save->FailedLvl, List{6});
}

TEST(Progress, DamagedEntriesAreSkippedWithALogLine) {
    bp::MemoryPrefStore prefs;
    prefs.setInt(kUnlockCountKey, 3);
    prefs.setInt(unlockKey(0), 0);
    prefs.setInt(unlockKey(1), 999);
    prefs.setInt(unlockKey(2), 4);
    GameRun run(prefs);
    bp::Log::get().clearRecent();
    run.menuStart();
    EXPECT_EQ(run.save->unlockLvl, (List{0, 4}));
    auto lines = bp::Log::get().takeRecent();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("SaveUnlockLvl1"), std::string::npos);
}

// Random play on one store: completions, crashes (with the block-completion reset the
// routing applies), rewarded skips, level choices and restarts. After every restart
// the lists equal what the previous run held in memory.
TEST(ProgressProperty, ARestartRestoresExactlyTheListsHeldInMemory) {
    for (unsigned seed = 1; seed <= 40; ++seed) {
        std::mt19937 rng(seed);
        bp::MemoryPrefStore prefs;
        auto run = std::make_unique<GameRun>(prefs);
        run->menuStart();
        for (int op = 0; op < 400; ++op) {
            auto& save = *run->save;
            int pick = static_cast<int>(rng() % 100);
            if (pick < 40) {
                if (RecordSuccess(prefs, save).wrapped) continue;
                if (IsBlockBoundary(save)) ApplyBlockCompletion(prefs, save);
            } else if (pick < 65) {
                RecordFailure(prefs, save);
                AdvanceLevel(prefs);
                if (IsBlockBoundary(save)) ApplyBlockCompletion(prefs, save);
            } else if (pick < 75) {
                AdvanceLevel(prefs);  // rewarded skip
            } else if (pick < 90) {
                run->stats->CurrentLevel(static_cast<int>(rng() % kLevelCount));
            } else {
                List unlocked = save.unlockLvl, failed = save.FailedLvl;
                prefs.commitFrame();
                run = std::make_unique<GameRun>(prefs);
                run->menuStart();
                ASSERT_EQ(run->save->unlockLvl, unlocked) << "seed " << seed << " op " << op;
                ASSERT_EQ(run->save->FailedLvl, failed) << "seed " << seed << " op " << op;
            }
        }
    }
    SaveValues::_instance.reset();
    GameStats::Instance.reset();
}

}  // namespace
