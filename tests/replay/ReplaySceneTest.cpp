// Replays inside the "GamePlay" scene: an attempt recorded at one frame rate replays at
// another along the same path (the steps, not the frames, carry it), also through the
// level's barrier raised mid-drive; the autopilot's demonstration is not an attempt.
#include <gtest/gtest.h>

#include "GamePlayFixture.h"
#include "game/levels/RoutePilot.h"
#include "game/levels/ShowMeHow.h"
#include "game/replay/AttemptRecorder.h"
#include "game/replay/ReplayPlayer.h"
#include "game/replay/ReplaySession.h"

namespace bp::test {
namespace {

// Lets a route pilot drive the bus while AttemptRecorder notes the steps, then reloads the scene
// so that ReplayPlayer can play them at another frame time. The record travels through
// ReplaySession::pending, which has to be set before the scene is loaded. autopilot() needs play()
// to have succeeded first, as it uses the level's bus and data.
void autopilot(GamePlayWorld& fx) {
    VehicelController* bus = fx.bus();
    levels::RoutePilot* pilot = nullptr;
    {
        // The scope covers only the adding of the component and closes before drive() is called,
        // which is why pilot is declared outside it.
        World::BuildScope scope(fx.w.world);
        pilot = &bus->gameObject().addComponent<levels::RoutePilot>();
    }
    pilot->drive(*fx.lm()->levelData());
}

TEST(ReplayScene, AnAttemptReplaysExactlyAtAnotherFrameRate) {
    const struct Case {
        const char* name;
        int level;
        float recordDt, replayDt;
        float raiseBarrierAt;  // game seconds into the drive; < 0: never
    } cases[] = {
        {"30 fps recorded, 100 fps replayed", 7, 1.f / 30, 1.f / 100, -1.f},
        {"uneven 45 fps recorded, 60 replayed", 1, 1.f / 45, 1.f / 60, -1.f},
        {"the barrier told to open mid-drive, as the brake lesson does", 3, 1.f / 60, 1.f / 25, 1.3f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GamePlayWorld fx;
        fx.w.frameDelta = c.recordDt;
        ASSERT_TRUE(fx.play(c.level));
        autopilot(fx);
        replay::AttemptRecorder* rec = replay::AttemptRecorder::instance.get();
        ASSERT_NE(rec, nullptr);
        bool raised = false;
        // Eight game seconds whatever the frame rate: about 240 frames at 30 fps. At 50 steps a
        // second that gives some 400 steps, so the check for more than 350 below leaves room.
        for (int f = 0; f < int(8.f / c.recordDt); ++f) {
            // The flag makes the request happen once, on the first frame at or after the chosen
            // time.
            if (!raised && c.raiseBarrierAt >= 0 && fx.w->time().time >= c.raiseBarrierAt) {
                fx.lm()->HurdleUpAnimation();
                raised = true;
            }
            fx.w.frames(1);
        }
        rec->finish();
        // Makes a separate copy, because the recorder is gone once the scene is loaded again for
        // the replay.
        const auto record = std::make_shared<const replay::AttemptRecord>(rec->record());
        ASSERT_GT(record->steps.size(), 350u);
        EXPECT_EQ(record->steps.back().barrierRaised, raised);

        fx.w.frameDelta = c.replayDt;
        replay::ReplaySession::pending = replay::PendingReplay{record, replay::ReplayMode::Check};
        fx.w->loadSceneNow(scenes::kGamePlay);
        replay::ReplayPlayer* player = replay::ReplayPlayer::instance.get();
        ASSERT_NE(player, nullptr);
        EXPECT_EQ(replay::AttemptRecorder::instance.get(), nullptr) << "a replay is no new attempt";
        // The limit of 12 seconds is longer than the 8 recorded, so a replay that does not end
        // fails the test and does not hang it.
        for (int f = 0; f < int(12.f / c.replayDt) && !player->ended(); ++f) fx.w.frames(1);
        ASSERT_TRUE(player->ended());
        EXPECT_EQ(player->state(), replay::ReplayState::Matched) << player->message();
        EXPECT_EQ(player->stepsPlayed(), record->steps.size());
        // Exact equality: the replay must end in the very same pose, not merely near it.
        EXPECT_EQ(player->finalPose(), record->finalPose);
        EXPECT_EQ(fx.lm()->barrierRaised(), raised);
    }
}

TEST(ReplayScene, TheDemonstrationIsNotRecorded) {
    GamePlayWorld fx;
    ASSERT_TRUE(fx.play(12));
    // As the pause panel's button asks for it.
    ShowMeHow::requestedLevel = 12;
    fx.w->loadSceneAsync(scenes::kGamePlay);
    // The scene loads asynchronously, so frames are run until the demonstration has begun, ten at
    // most. The instance is tested for null before it is asked anything.
    for (int i = 0; i < 10 && !(ShowMeHow::instance && ShowMeHow::instance->demonstrating()); ++i)
        fx.w.frames(1);
    ASSERT_TRUE(fx.lm()->demonstration);
    fx.w.step(2.f);
    const replay::AttemptRecorder* rec = replay::AttemptRecorder::instance.get();
    ASSERT_NE(rec, nullptr);
    // Unlike in a replay, the recorder does exist here, but it is already finished and holds no
    // steps after two seconds of driving.
    EXPECT_TRUE(rec->finished());
    EXPECT_TRUE(rec->record().steps.empty());
    EXPECT_EQ(ControlTap::get(), nullptr);
}

}  // namespace
}  // namespace bp::test
