// "Show me how" on every level: from the pause panel's button, the autopilot's
// demonstration comes to rest in the bay without touching anything, shows no completion,
// hands the level back, and the store is as it was before the button.
#include <gtest/gtest.h>

#include "GamePlayFixture.h"
#include "ShowMeHowFixture.h"
#include "game/state/Progress.h"

namespace bp::test {
namespace {

// Twenty levels a case, so CTest can run the six side by side.
class ShowMeHowEveryLevel : public ::testing::TestWithParam<int> {};

TEST_P(ShowMeHowEveryLevel, TheDemonstrationParksAndChangesNothing) {
    GamePlayWorld fx;
    // Seven physics steps a frame (within the catch-up cap): the same drive in a quarter of
    // the frames of a 1/30 s frame, to the same bay in the same game seconds.
    fx.w.frameDelta = 0.14f;
    RecordedEvents events(fx);
    const int first = GetParam() * 20;
    for (int level = first; level < first + 20; ++level) {
        ASSERT_TRUE(fx.play(level) && fx.lm()->levelLoaded()) << "level " << level;
        progress::RecordFailure(fx.prefs, fx.save());  // what a crash on it records
        fx.lm()->PasueBtnClick();
        fx.w.frames(1);
        const auto store = storeOf(fx.prefs);
        events.names.clear();
        if (level == 0) {
            // The first level is listed as completed from the first run on, so a crash
            // never lists it as failed and the pause never offers it; its drive is still
            // shown to park, asked for as the button asks.
            EXPECT_FALSE(ShowMeHow::instance->offerButton->activeSelf());
            ShowMeHow::requestedLevel = level;
            fx.lm()->RestartClick();
        } else {
            ASSERT_TRUE(fx.w.tapBinding("ShowMeHow.ShowMeHowClick")) << "level " << level;
        }
        ASSERT_TRUE(waitForDemonstration(fx)) << "level " << level;
        const DemoEnd end = watchDemonstration(fx);
        EXPECT_TRUE(end.parked) << "level " << level << ": " << end.why << " after " << end.seconds << " s";
        EXPECT_FALSE(end.completionShown) << "level " << level;
        EXPECT_TRUE(end.handedBack) << "level " << level << ": " << end.why;
        EXPECT_EQ(fx.current(), level);
        EXPECT_EQ(storeOf(fx.prefs), store) << "level " << level;
        EXPECT_TRUE(events.names.empty()) << "level " << level << ": " << events.names.front();
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, ShowMeHowEveryLevel, ::testing::Range(0, 6),
                         [](const auto& p) { return "from_" + std::to_string(p.param * 20); });

}  // namespace
}  // namespace bp::test
