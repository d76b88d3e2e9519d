// The run's flags and the package's globals have one reset point: a new run (and every
// test) starts from the values a fresh process has.
#include <gtest/gtest.h>

#include "core/RunState.h"
#include "game/state/SaveValues.h"
#include "game/state/Splash.h"
#include "pkg/globals/MyGlobalValues.h"

namespace {

TEST(RunState, ANewRunStartsFromTheFreshProcessValues) {
    Splash::isBackFromGameplay = true;
    Splash::isoneTime = true;
    SaveValues::isBackFromGameplay = true;
    SaveValues::isClassicMode = SaveValues::isModernMode = SaveValues::isChallengeMode = true;
    TarvoPkg::MyGlobalValues::rewardType = "skip";
    TarvoPkg::MyGlobalValues::selectedLvl = 40;
    TarvoPkg::MyGlobalValues::isAdsBlock = true;

    bp::resetRunState();

    EXPECT_FALSE(Splash::isBackFromGameplay);
    EXPECT_FALSE(Splash::isoneTime);
    EXPECT_FALSE(SaveValues::isBackFromGameplay);
    EXPECT_FALSE(SaveValues::isClassicMode || SaveValues::isModernMode || SaveValues::isChallengeMode);
    EXPECT_EQ(TarvoPkg::MyGlobalValues::rewardType, "doublecoins");
    EXPECT_EQ(TarvoPkg::MyGlobalValues::selectedLvl, 1);
    EXPECT_FALSE(TarvoPkg::MyGlobalValues::isAdsBlock);
}

}  // namespace
