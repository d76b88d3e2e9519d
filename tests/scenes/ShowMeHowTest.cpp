// "Show me how" in the "GamePlay" scene: offered on the pause panel only on a level the
// player has failed; the autopilot's demonstration parks in the bay and leaves the store,
// the progress lists and the analytics untouched; any input or the banner's button ends
// it early, and the level then starts afresh for the player.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "GamePlayFixture.h"
#include "ShowMeHowFixture.h"
#include "game/levels/GamePlayTutManager.h"
#include "game/levels/LevelBuilder.h"
#include "game/levels/ShowMeHow.h"
#include "game/replay/AttemptRecorder.h"
#include "game/state/Progress.h"

namespace bp::test {
namespace {

GameObject& anObstacle(LevelManager& lm) {
    return *lm.currentobj->child(levels::LevelBuilder::Obstacles)->child(0);
}

// The way a player comes to a failed level: a crash on it records the failure and moves
// the game on to the next level; the player picks the level again.
void failAndReturn(GamePlayWorld& fx, int level) {
    ASSERT_TRUE(fx.play(level));
    fx.bus()->OnCollisionEnter(anObstacle(*fx.lm()));
    fx.w.step(1.3f);
    ASSERT_EQ(fx.current(), level + 1);
    ASSERT_TRUE(fx.play(level));
}

bool offerShown() {
    ShowMeHow* s = ShowMeHow::instance.get();
    return s && s->offerButton && s->offerButton->activeInHierarchy();
}

TEST(ShowMeHow, OfferedOnTheCurrentLevelOnlyWhenItIsOnTheFailedList) {
    struct Case {
        const char* name;
        void (*arrange)(GamePlayWorld&);
        bool offered;
    } cases[] = {
        {"a fresh level", [](GamePlayWorld& fx) { fx.play(12); }, false},
        {"a level failed before", [](GamePlayWorld& fx) { failAndReturn(fx, 12); }, true},
        {"another level failed",
         [](GamePlayWorld& fx) {
             failAndReturn(fx, 11);
             fx.play(12);
         },
         false},
        {"failed, then completed",
         [](GamePlayWorld& fx) {
             failAndReturn(fx, 12);
             progress::RecordSuccess(fx.prefs, fx.save());
             fx.play(12);
         },
         false},
        // A crash lists the level at once: a player who pauses in the moment before the
        // game moves on is offered the demonstration.
        {"just crashed on it",
         [](GamePlayWorld& fx) {
             fx.play(12);
             fx.bus()->OnCollisionEnter(anObstacle(*fx.lm()));
         },
         true},
    };
    for (const Case& c : cases) {
        GamePlayWorld fx;
        fx.w.frameDelta = 1.f / 30.f;
        c.arrange(fx);
        ASSERT_TRUE(fx.lm() && fx.lm()->levelLoaded()) << c.name;
        EXPECT_FALSE(offerShown()) << c.name << ": nothing shows before the pause";
        fx.lm()->PasueBtnClick();
        fx.w.frames(1);
        EXPECT_EQ(offerShown(), c.offered) << c.name;
        EXPECT_EQ(fx.w.tapBinding("ShowMeHow.ShowMeHowClick"), c.offered) << c.name;
        // Pressed where it is not offered (a stale binding, a script), it does nothing.
        ShowMeHow::instance->ShowMeHowClick();
        fx.w.frames(3);
        EXPECT_EQ(ShowMeHow::requestedLevel >= 0 || ShowMeHow::instance->demonstrating(), c.offered)
            << c.name;
    }
}

// The drive itself, from the pause panel's button to the parked bus and the level handed
// back, on the brake lesson's level with its lesson still to learn (the tutorial would
// prompt the autopilot and mark the lesson) and on a level past the tutorial.
TEST(ShowMeHow, TheDemonstrationParksAndLeavesEverythingAsItWas) {
    for (int level : {3, 7}) {
        SCOPED_TRACE("level " + std::to_string(level));
        GamePlayWorld fx;
        fx.w.frameDelta = 0.14f;  // seven physics steps a frame, within the catch-up cap
        RecordedEvents events(fx);
        if (level == 3) {
            // Paused at once after the crash, before the game moves on (and with it marks
            // the lesson as behind the player).
            ASSERT_TRUE(fx.play(level));
            fx.bus()->OnCollisionEnter(anObstacle(*fx.lm()));
            ASSERT_NE(fx.prefs.getInt("PressBreak", 0), 1);
        } else {
            failAndReturn(fx, level);
        }
        fx.lm()->PasueBtnClick();
        fx.w.frames(1);
        const std::map<std::string, std::string> store = storeOf(fx.prefs);
        const std::vector<int> unlocked = fx.save().unlockLvl, failed = fx.save().FailedLvl;
        events.names.clear();

        ASSERT_TRUE(fx.w.tapBinding("ShowMeHow.ShowMeHowClick"));
        ASSERT_TRUE(waitForDemonstration(fx));
        LevelManager& lm = *fx.lm();
        EXPECT_EQ(fx.w->time().timeScale, 1.f);
        EXPECT_TRUE(ShowMeHow::instance->banner->activeInHierarchy());
        EXPECT_EQ(ShowMeHow::instance->bannerText->text, "DEMONSTRATION");
        for (const Ref<GameObject>* off :
             {&lm.hideButtons, &lm.AllControlHide, &lm.PausePanel, &lm.controlPanel})
            EXPECT_FALSE((*off)->activeInHierarchy()) << (*off)->name;
        EXPECT_FALSE(GamePlayTutManager::instance->enabled());
        ASSERT_TRUE(replay::AttemptRecorder::instance);
        EXPECT_TRUE(replay::AttemptRecorder::instance->finished())
            << "the demonstration is no attempt of the player's";

        const DemoEnd end = watchDemonstration(fx);
        EXPECT_TRUE(end.parked) << end.why;
        EXPECT_FALSE(end.completionShown) << "the parking fill or the complete panel showed";
        EXPECT_TRUE(end.handedBack);
        ASSERT_TRUE(fx.lm() && fx.lm()->levelLoaded());
        EXPECT_FALSE(fx.lm()->demonstration);
        EXPECT_FALSE(ShowMeHow::instance->banner->activeInHierarchy());
        EXPECT_TRUE(fx.lm()->hideButtons->activeInHierarchy()) << "the player's controls are back";

        EXPECT_EQ(fx.current(), level);
        EXPECT_EQ(fx.save().unlockLvl, unlocked);
        EXPECT_EQ(fx.save().FailedLvl, failed);
        EXPECT_EQ(storeOf(fx.prefs), store);
        EXPECT_TRUE(events.names.empty()) << events.names.front();
        EXPECT_TRUE(GamePlayWorld::problems().empty()) << GamePlayWorld::problems().front();
    }
}

TEST(ShowMeHow, HittingAnObstacleDuringTheDemonstrationRecordsNothing) {
    GamePlayWorld fx;
    RecordedEvents events(fx);
    failAndReturn(fx, 9);
    fx.lm()->PasueBtnClick();
    fx.w.frames(1);
    const std::map<std::string, std::string> store = storeOf(fx.prefs);
    events.names.clear();
    ASSERT_TRUE(fx.w.tapBinding("ShowMeHow.ShowMeHowClick"));
    ASSERT_TRUE(waitForDemonstration(fx));
    const int vibrations = fx.w->service<Input>()->vibrateCount();
    fx.bus()->OnCollisionEnter(anObstacle(*fx.lm()));
    const DemoEnd end = watchDemonstration(fx);
    EXPECT_FALSE(end.parked);
    EXPECT_TRUE(end.handedBack);
    EXPECT_EQ(fx.current(), 9) << "no advance to the next level";
    EXPECT_EQ(fx.w->service<Input>()->vibrateCount(), vibrations);
    EXPECT_EQ(storeOf(fx.prefs), store);
    EXPECT_TRUE(events.names.empty()) << events.names.front();
}

// Each way of skipping ends the demonstration at once and gives the player a fresh load
// of the same level: the bus on its start marker, the controls and the pause back, time
// running, nothing left of the autopilot.
TEST(ShowMeHow, SkippingRestartsTheLevelCleanly) {
    struct Case {
        const char* name;
        void (*skip)(GamePlayWorld&);
    } cases[] = {
        {"the banner's button",
         [](GamePlayWorld& fx) { ASSERT_TRUE(fx.w.tapBinding("ShowMeHow.SkipDemonstration")); }},
        {"a key", [](GamePlayWorld& fx) { fx.script.tapKey(Key::Space); }},
        {"escape, which would open the pause in play",
         [](GamePlayWorld& fx) { fx.script.tapKey(Key::Escape); }},
        {"a touch",
         [](GamePlayWorld& fx) {
             fx.script.touchDown(0, {600.f, 300.f});
             fx.w.frames(1);
             fx.script.touchUp(0, {600.f, 300.f});
         }},
        {"a gamepad button",
         [](GamePlayWorld& fx) {
             GamepadState pad;
             pad.held.set(static_cast<size_t>(GamepadButton::A));
             fx.script.setGamepad(pad);
             fx.w.frames(1);
             fx.script.clearGamepad();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GamePlayWorld fx;
        fx.w.frameDelta = 1.f / 30.f;
        failAndReturn(fx, 20);
        const Vec3 start = fx.bus()->transform().position();
        fx.lm()->PasueBtnClick();
        fx.w.frames(1);
        ASSERT_TRUE(fx.w.tapBinding("ShowMeHow.ShowMeHowClick"));
        ASSERT_TRUE(waitForDemonstration(fx));
        const HandleId demo = fx.lm()->handleId();
        fx.w.step(1.5f);
        ASSERT_TRUE(ShowMeHow::instance->demonstrating()) << "still running before the skip";
        ASSERT_GT(glm::distance(fx.bus()->transform().position(), start), 0.3f) << "the autopilot drives";
        c.skip(fx);
        fx.w.frames(20);
        ASSERT_TRUE(fx.lm() && fx.lm()->levelLoaded());
        EXPECT_NE(fx.lm()->handleId(), demo) << "a new load";
        EXPECT_FALSE(ShowMeHow::instance->demonstrating());
        EXPECT_FALSE(fx.lm()->demonstration);
        EXPECT_EQ(fx.current(), 20);
        EXPECT_EQ(fx.w->time().timeScale, 1.f);
        EXPECT_LT(glm::distance(fx.bus()->transform().position(), start), 0.3f) << "on the start marker";
        EXPECT_TRUE(fx.lm()->hideButtons->activeInHierarchy());
        EXPECT_TRUE(fx.lm()->AllControlHide->activeInHierarchy());
        EXPECT_FALSE(fx.lm()->PausePanel->activeInHierarchy());
        EXPECT_FALSE(fx.cars()->Accelerate);
        EXPECT_FALSE(SteeringControl::wheelBeingHeld);
        const levels::RoutePilot* pilot = fx.bus()->gameObject().getComponent<levels::RoutePilot>();
        EXPECT_TRUE(!pilot || !pilot->driving()) << "no autopilot in the player's load";
        // And the player's level plays on: the pause opens again.
        fx.lm()->PasueBtnClick();
        EXPECT_TRUE(fx.lm()->PausePanel->activeInHierarchy());
    }
}

// The press that asked for the demonstration may still be ending as it starts: input in
// its first moment does not end it.
TEST(ShowMeHow, InputInTheFirstMomentDoesNotSkip) {
    GamePlayWorld fx;
    failAndReturn(fx, 20);
    fx.lm()->PasueBtnClick();
    fx.w.frames(1);
    ASSERT_TRUE(fx.w.tapBinding("ShowMeHow.ShowMeHowClick"));
    ASSERT_TRUE(waitForDemonstration(fx));
    fx.script.tapKey(Key::Enter);
    fx.w.frames(5);
    EXPECT_TRUE(ShowMeHow::instance->demonstrating());
}

}  // namespace
}  // namespace bp::test
