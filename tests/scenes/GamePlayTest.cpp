// The level controller in the "GamePlay" scene: a crash and the advance 1.2 s later, the
// finish and the completion sequence with its stars, the buttons of the heads-up display
// and the panels, the block end, and the cases where the plain rules would leave the
// player stuck or record the wrong thing.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "GamePlayFixture.h"
#include "camera/FollowCamera.h"
#include "game/levels/LevelBuilder.h"
#include "game/levels/starFxController.h"
#include "game/vehicle/garageOrbit.h"

namespace bp::test {
namespace {

using levels::LevelBuilder;

// The level must have loaded, since each step is dereferenced without a check. The reference
// belongs to the level object of the manager passed in, so take a new one after the scene reloads.
GameObject& anObstacle(LevelManager& lm) {
    return *lm.currentobj->child(LevelBuilder::Obstacles)->child(0);
}

GameObject& theFinish(LevelManager& lm) {
    return *lm.currentobj->child(LevelBuilder::Finish);
}

int vibrations(GamePlayWorld& fx) {
    return fx.w->service<Input>()->vibrateCount();
}

// The leftovers are written between building the fixture and calling play(): the fixture's
// constructor resets the run's static flags, so setting them earlier would prove nothing, and it
// is the scene load inside play() that has to clear them.
TEST(GamePlay, ALevelStartsPlayable) {
    GamePlayWorld fx;
    fx.w->time().timeScale = 0.f;            // left paused by the previous scene
    SteeringControl::wheelBeingHeld = true;  // a finger held the wheel as the last level ended
    fx.prefs.setInt("SkipCounter", 2);
    LevelManager* lm = fx.play(5);
    ASSERT_TRUE(lm && lm->levelLoaded());
    EXPECT_EQ(fx.w->time().timeScale, 1.f);
    EXPECT_FALSE(SteeringControl::wheelBeingHeld);
    // Read with a default of 0, so a key that was never written fails just as a cleared one does.
    for (const char* k : {"AfterCamRotate", "SpeedActionDone", "SecondAction", "PressGearBox", "PressBreak"})
        EXPECT_EQ(fx.prefs.getInt(k, 0), 1) << k;
    EXPECT_TRUE(lm->controlPanel->activeSelf()) << "level 5 shows the controls hint";
    EXPECT_TRUE(lm->hideButtons->activeSelf());
    EXPECT_FALSE(lm->tutorialPanel->activeSelf());
    EXPECT_EQ(lm->SkiplvlTxt->text, "2");
    EXPECT_EQ(fx.cars()->currentlvl->text, "6") << "the level number as the player counts";
    EXPECT_EQ(lm->mainCamera->target.get(), lm->Player.get());
    EXPECT_EQ(lm->mainCamera->turnSpeed, 1.f);
    // The first check finds 1 right after the opening frames; 7.1 s more carries the clock just
    // past the 7 s mark.
    fx.w.step(7.1f);
    EXPECT_EQ(lm->mainCamera->turnSpeed, 0.25f) << "MoveCam 7 s after the start";
}

// The direction button aims the follow camera and raises its turn speed for 3 s; a later
// press does not cancel the first press's return to 0.25.
TEST(GamePlay, DirectionChangesTurnTheFollowCamera) {
    GamePlayWorld fx;
    LevelManager* lm = fx.play(0);
    ASSERT_TRUE(lm);
    // Lets the level's own opening turn speed run out first, so that from here on a change of the
    // speed comes from the button.
    fx.w.step(7.2f);
    FollowCamera& rig = *lm->mainCamera;
    ASSERT_EQ(rig.turnSpeed, 0.25f);
    fx.cars()->ChangeDirection();
    EXPECT_EQ(rig.target.get(), lm->reverseCamPos.get());
    EXPECT_EQ(rig.turnSpeed, 1.f);
    fx.w.step(1.f);
    fx.cars()->ChangeDirection();
    EXPECT_EQ(rig.target.get(), lm->Player.get());
    // 1 + 2.1 = 3.1 s after the first press but only 2.1 s after the second. Had the second press
    // restarted the three seconds, the speed would still be 1 here.
    fx.w.step(2.1f);
    EXPECT_EQ(rig.turnSpeed, 0.25f) << "three seconds after the first press";
}

TEST(GamePlay, ACrashRecordsTheLevelAndMovesOnAfterTheDelay) {
    GamePlayWorld fx;
    LevelManager* lm = fx.play(7);
    ASSERT_TRUE(lm);
    // The old manager's memory may be reused by the new one: its handle tells them apart.
    const HandleId firstLoad = lm->handleId();
    // Written after the level has loaded, so the "4" expected on the label below shows that the
    // crash itself refreshes the text.
    fx.prefs.setInt("SkipCounter", 4);
    VehicelController* bus = fx.bus();
    GameObject& obstacle = anObstacle(*lm);
    // Guards the setup: if the level builder tagged its obstacles differently, the test would stop
    // here instead of failing later with a crash that was not recognised.
    ASSERT_EQ(obstacle.tag, "probe");
    // The handler is called directly, so the result does not depend on driving the bus into
    // something. One vibration and a single 7 in the failed list show that the second call was
    // ignored.
    bus->OnCollisionEnter(obstacle);
    bus->OnCollisionEnter(obstacle);  // the same step's second contact
    EXPECT_TRUE(bus->isoneTime);
    EXPECT_EQ(vibrations(fx), 1);
    EXPECT_EQ(fx.save().FailedLvl, std::vector<int>{7});
    EXPECT_EQ(fx.prefs.getInt("FailedLevel", 0), 1);
    EXPECT_EQ(lm->SkiplvlTxt->text, "4");
    EXPECT_FALSE(lm->RotatCamera->enabled());
    EXPECT_FLOAT_EQ(bus->WheelColl_BL->brakeTorque, bus->BrakeForce);
    fx.w.step(1.1f);
    EXPECT_EQ(fx.current(), 7) << "the player keeps the bus for 1.2 s";
    // 1.1 + 0.2 = 1.3 s, which brackets the 1.2 s delay from both sides. The reload happens in
    // this step, so the checks below fetch the manager again through the fixture and no longer use
    // the pointer taken at the start.
    fx.w.step(0.2f);
    EXPECT_EQ(fx.current(), 8);
    EXPECT_TRUE(fx.lm()->levelLoaded());
    EXPECT_NE(fx.lm()->handleId(), firstLoad) << "a new load of the scene";
    EXPECT_EQ(fx.lm()->currentobj->name, "Level_008");
}

// Each row prepares one state, then crashes on level 2. The first three ignore the crash
// altogether; on a completed level it is handled and counted in "FailedLevel", yet the level stays
// out of the failed list.
TEST(GamePlay, WhatACrashCannotDo) {
    struct Case {
        const char* name;
        void (*before)(GamePlayWorld&, LevelManager&);
        bool handled;
    } cases[] = {
        {"after the bus parked", [](GamePlayWorld& fx, LevelManager&) { fx.bus()->LevelFinish(); }, false},
        {"while the completion panel shows",
         [](GamePlayWorld&, LevelManager& lm) { lm.lvlCompletePanel->setActive(true); }, false},
        {"after restart was pressed", [](GamePlayWorld&, LevelManager& lm) { lm.RestartClick(); }, false},
        {"on a level already completed",
         [](GamePlayWorld& fx, LevelManager&) { fx.save().unlockLvl.push_back(2); }, true},
    };
    // A new world for each row keeps the flags and preferences of one case out of the next. No
    // time passes after the crash, so what is checked is the handler's immediate effect.
    for (const Case& c : cases) {
        GamePlayWorld fx;
        LevelManager* lm = fx.play(2);
        ASSERT_TRUE(lm);
        c.before(fx, *lm);
        fx.bus()->OnCollisionEnter(anObstacle(*lm));
        EXPECT_EQ(fx.bus()->isoneTime, c.handled) << c.name;
        EXPECT_EQ(fx.prefs.getInt("FailedLevel", 0), c.handled ? 1 : 0) << c.name;
        EXPECT_TRUE(fx.save().FailedLvl.empty()) << c.name;
    }
}

// The finish: brakes, the parking fill, then after its clip the level-complete screen
// with this attempt's stars; the level advances only when the player goes on.
TEST(GamePlay, TheFinishRunsTheCompletionSequenceOnce) {
    GamePlayWorld fx;
    LevelManager* lm = fx.play(9);  // the last of ten: the extra celebration
    ASSERT_TRUE(lm);
    VehicelController* bus = fx.bus();
    bus->OnTriggerEnter(theFinish(*lm));
    EXPECT_TRUE(bus->isEnd);
    EXPECT_TRUE(fx.cars()->Brake);
    EXPECT_FALSE(fx.cars()->Accelerate);
    EXPECT_FLOAT_EQ(bus->r_body->drag(), 5000.f);
    EXPECT_TRUE(lm->parkingPanelFill->activeSelf());
    EXPECT_TRUE(lm->lvlcompleteParticles->activeSelf());
    bus->OnTriggerEnter(theFinish(*lm));  // rolling back in changes nothing
    // The clip's end is bracketed: still running after 1.0 s, over by 1.7 s.
    fx.w.step(1.0f);
    EXPECT_FALSE(lm->lvlCompletePanel->activeSelf()) << "the fill is still running";
    fx.w.step(0.7f);
    EXPECT_TRUE(lm->lvlCompletePanel->activeSelf());
    EXPECT_TRUE(lm->levelCompleteEffect->activeSelf());
    for (const Ref<GameObject>* off :
         {&lm->hideButtons, &lm->Player, &lm->AllControlHide, &lm->parkingPanelFill, &lm->tutorialPanel})
        EXPECT_FALSE((*off)->activeSelf()) << (*off)->name;
    EXPECT_EQ(fx.current(), 9);
    EXPECT_GE(lm->lastStars(), 1);
    // The store starts without an earlier best for this level, so the best must equal this
    // attempt's stars. The key carries the level's zero-based number.
    EXPECT_EQ(fx.prefs.getInt("BestStars9", 0), lm->lastStars());
    EXPECT_EQ(lm->bestStarsText->text, "BEST " + std::to_string(lm->lastStars()) + " / 3");
    // The reveal shows exactly the stars earned, one every delay.
    starFxController& reveal = *lm->starReveal;
    // The last star is due after one delay per star earned; the extra 0.1 s keeps the check clear
    // of that moment. Counting those shown then catches both a missing star and one too many.
    fx.w.step(reveal.delay * float(lm->lastStars()) + 0.1f);
    int shown = 0;
    for (auto& s : reveal.starFX) shown += s->activeSelf();
    EXPECT_EQ(shown, lm->lastStars());
}

// With a delay of 0.5 s the first star is due at 0.5 s, the next ones at 1.0 and 1.5 s, and the
// end comes one delay after the last, at 2.0 s. With no stars the end comes after a single delay.
// The samples lie about 0.05 s or more from these moments.
TEST(GamePlay, TheStarRevealStepByStep) {
    struct Case {
        int ea;
        std::vector<std::pair<float, int>> shownAt;  // seconds since it woke, stars shown
        float endsAt;
    } cases[] = {
        {0, {{0.4f, 0}, {0.6f, 0}}, 0.55f},
        {3, {{0.45f, 0}, {0.55f, 1}, {1.05f, 2}, {1.55f, 3}}, 2.05f},
        {7, {{2.f, 3}}, 2.05f},  // more than there are: three
    };
    for (const Case& c : cases) {
        TestWorld w;
        // Steps of 0.01 s are finer than the 0.05 s margins in the table, so frame rounding cannot
        // move a star across a sample.
        w.frameDelta = 0.01f;
        starFxController* fx = nullptr;
        {
            World::BuildScope scope(w.world);
            GameObject& o = w->createObject("Stars");
            fx = &o.addComponent<starFxController>();
            fx->delay = 0.5f;
            fx->ea = c.ea;
            for (int i = 0; i < 3; ++i)
                fx->starFX.push_back(&w->createObject("Star" + std::to_string(i), &o));
        }
        float t = 0.f;
        for (auto [at, expected] : c.shownAt) {
            // The table holds times since the start while step() takes a duration, so only the
            // difference is run: 0.45 s, then 0.10 s to reach 0.55. The times in a row must
            // therefore ascend.
            w.step(at - t);
            t = at;
            int shown = 0;
            for (auto& s : fx->starFX) shown += s->activeSelf();
            EXPECT_EQ(shown, expected) << "ea " << c.ea << " at " << at;
        }
        // Runs what is left up to just past the end: in the row of three, 2.05 + 0.05 - 1.55 =
        // 0.55 s. The row without stars has already used up its time at 0.6 s.
        w.step(c.endsAt + 0.05f - t);
        EXPECT_TRUE(fx->isEnd) << "ea " << c.ea;
        // Time is stopped before the reset, so the restarted reveal gets no game time at all. The
        // second stepped below is twice the delay and would otherwise bring out the first star.
        w->time().timeScale = 0.f;
        fx->Reset();
        w.step(1.f);
        EXPECT_FALSE(fx->starFX[0]->activeSelf()) << "a paused game holds the reveal";
    }
}

// The first press settles the route. The second would otherwise advance to level 6, and restart or
// home would replace the scene being loaded.
TEST(GamePlay, NextRecordsAndRoutesOnceHowEverOftenItIsPressed) {
    GamePlayWorld fx;
    LevelManager* lm = fx.play(4);
    ASSERT_TRUE(lm);
    fx.save().FailedLvl = {4};
    lm->NextLvlClick();
    lm->NextLvlClick();
    lm->RestartClick();
    lm->GotoHomeFromLevelComp();
    // Checked before any frame runs: the records are written during the click itself, not when the
    // next scene arrives.
    EXPECT_EQ(fx.current(), 5);
    EXPECT_EQ(fx.save().unlockLvl, (std::vector<int>{0, 4}));
    EXPECT_TRUE(fx.save().FailedLvl.empty());
    EXPECT_EQ(fx.prefs.getInt("UnlockLevel", 0), 1);
    EXPECT_EQ(fx.prefs.getInt("Tutorial", 0), 1);
    fx.w.frames(4);  // past the asynchronous loads' takeover
    EXPECT_EQ(fx.scene(), "GamePlay");
    EXPECT_EQ(fx.lm()->currentobj->name, "Level_005");
    EXPECT_FALSE(Splash::isBackFromGameplay) << "home was not taken";
}

TEST(GamePlay, ButtonsThatLeaveTheLevel) {
    struct Case {
        const char* name;
        void (*press)(LevelManager&);
        const char* scene;
        int level;  // "currentLevel" afterwards
        bool recorded;
        bool backFromGameplay;
    } cases[] = {
        {"restart", [](LevelManager& lm) { lm.RestartClick(); }, "GamePlay", 6, false, false},
        {"main menu", [](LevelManager& lm) { lm.MainMenuClick(); }, "MainMenu", 6, false, true},
        {"home from the complete panel", [](LevelManager& lm) { lm.GotoHomeFromLevelComp(); }, "MainMenu", 7,
         true, true},
        {"rewarded skip", [](LevelManager& lm) { lm.AfterRewardSkipLvl(); }, "GamePlay", 7, false, false},
    };
    for (const Case& c : cases) {
        GamePlayWorld fx;
        LevelManager* lm = fx.play(6);
        ASSERT_TRUE(lm);
        // The buttons are pressed in a paused game, and the scene they lead to must still run at
        // normal speed.
        fx.w->time().timeScale = 0.f;
        c.press(*lm);
        // The second press must have no effect: home from the complete panel ends on level 7, not
        // 8.
        c.press(*lm);
        fx.w.frames(4);
        EXPECT_EQ(fx.scene(), c.scene) << c.name;
        EXPECT_EQ(fx.current(), c.level) << c.name;
        EXPECT_EQ(fx.prefs.hasKey("CurrentUnlock"), c.recorded) << c.name;
        EXPECT_EQ(Splash::isBackFromGameplay, c.backFromGameplay) << c.name;
        EXPECT_EQ(fx.w->time().timeScale, 1.f) << c.name;
    }
}

TEST(GamePlay, ARewardedSkipOnTheLastLevelReplaysIt) {
    GamePlayWorld fx;
    LevelManager* lm = fx.play(119);
    ASSERT_TRUE(lm);
    // Set after loading, so the label can only show "1" if the skip refreshes it.
    fx.prefs.setInt("SkipCounter", 1);
    lm->AfterRewardSkipLvl();
    EXPECT_EQ(lm->SkiplvlTxt->text, "1");
    fx.w.frames(4);
    EXPECT_EQ(fx.current(), 119);
    EXPECT_EQ(fx.lm()->currentobj->name, "Level_119");
}

// Zero-based 119 is the last level and is followed by 0. If the number wrapped before the record
// was made, 0 would be recorded in place of 119.
TEST(GamePlay, CompletingTheLastLevelRecordsItBeforeTheWrap) {
    GamePlayWorld fx;
    LevelManager* lm = fx.play(119);
    ASSERT_TRUE(lm);
    lm->NextLvlClick();
    fx.w.frames(2);
    EXPECT_EQ(fx.current(), 0);
    EXPECT_THAT(fx.save().unlockLvl, ::testing::Contains(119));
    EXPECT_EQ(fx.prefs.getInt("CurrentUnlock", -1), 119);
    EXPECT_EQ(fx.lm()->currentobj->name, "Level_000");
}

TEST(GamePlay, PauseFreezesAndResumeContinues) {
    GamePlayWorld fx;
    LevelManager* lm = fx.play(0);
    ASSERT_TRUE(lm);
    // The accelerator stays on throughout, so the bus has a reason to move during the pause and
    // should drive on afterwards without another press.
    fx.cars()->ToogleAccelerate(true);
    fx.w.step(1.f);
    lm->PasueBtnClick();
    EXPECT_TRUE(lm->PausePanel->activeSelf());
    EXPECT_FALSE(lm->RotatCamera->enabled());
    EXPECT_EQ(fx.w->time().timeScale, 0.f);
    // Taken after the pause began, so it serves as the reference both for standing still and for
    // moving again.
    const Vec3 at = fx.bus()->transform().position();
    fx.w.step(2.f);
    EXPECT_LT(glm::length(fx.bus()->transform().position() - at), 1e-4f);
    fx.script.tapKey(Key::Escape);  // the desktop's way back
    fx.w.frames(2);
    EXPECT_FALSE(lm->PausePanel->activeSelf());
    EXPECT_TRUE(lm->RotatCamera->enabled());
    EXPECT_EQ(fx.w->time().timeScale, 1.f);
    fx.w.step(1.f);
    EXPECT_GT(glm::length(fx.bus()->transform().position() - at), 0.1f);
}

TEST(GamePlay, TheOrbitCameraComesBackWhenTheSettingsClose) {
    GamePlayWorld fx;
    LevelManager* lm = fx.play(0);
    ASSERT_TRUE(lm);
    World::BuildScope scope(fx.w.world);
    // The test supplies its own plain object as the panel and starts it hidden, so its active
    // state afterwards is the work of the two clicks.
    lm->SettingPanel = &fx.w->createObject("SettingPanel");
    lm->SettingPanel->setActive(false);
    lm->SettingPanelClick();
    EXPECT_TRUE(lm->SettingPanel->activeSelf());
    EXPECT_FALSE(lm->RotatCamera->enabled());
    lm->SettingPanelClose();
    EXPECT_FALSE(lm->SettingPanel->activeSelf());
    EXPECT_TRUE(lm->RotatCamera->enabled());
}

// The block end: the pop-up when the next block is not open yet, the block closing on
// the success that makes it, and no second closing on a crash afterwards.
TEST(GamePlay, TheEndOfABlock) {
    // Gives 0 to n - 1, so listUpTo(39) leaves out level 39, the one being played.
    auto listUpTo = [](int n) {
        std::vector<int> v;
        for (int i = 0; i < n; ++i) v.push_back(i);
        return v;
    };
    {
        GamePlayWorld fx;
        LevelManager* lm = fx.play(39);
        ASSERT_TRUE(lm);
        // Completing 39 on top of these three leaves the block of forty far from full, so the
        // pop-up shows first and the menu follows within the next 2.5 s.
        fx.save().unlockLvl = {0, 1, 2};
        lm->NextLvlClick();
        fx.w.frames(2);
        EXPECT_TRUE(lm->popUpforLvlComplete->activeSelf());
        EXPECT_EQ(fx.scene(), "GamePlay");
        fx.w.step(2.5f);
        EXPECT_EQ(fx.scene(), "MainMenu");
        EXPECT_TRUE(SaveValues::isBackFromGameplay);
    }
    {
        GamePlayWorld fx;
        LevelManager* lm = fx.play(39);
        ASSERT_TRUE(lm);
        // Only 39 is lacking, so this success brings the list to forty and closes the block:
        // straight to the menu, with the failed list's count back to 0.
        fx.save().unlockLvl = listUpTo(39);  // 0..38 done
        fx.save().FailedLvl = {39};
        SaveValues::isClassicMode = true;
        lm->NextLvlClick();
        fx.w.frames(2);
        EXPECT_EQ(fx.scene(), "MainMenu");
        EXPECT_EQ(fx.save().unlockLvl.size(), 40u);
        EXPECT_FALSE(SaveValues::isClassicMode);
        EXPECT_TRUE(Splash::isBackFromGameplay);
        EXPECT_EQ(fx.prefs.getInt("FailedLevel", -1), 0);
    }
    {
        GamePlayWorld fx;
        LevelManager* lm = fx.play(12);
        ASSERT_TRUE(lm);
        // The block is already full and level 12 is in it, so the crash adds nothing to the failed
        // list. The 45 belongs to a later block and would vanish if the crash closed this one
        // again.
        fx.save().unlockLvl = listUpTo(40);
        fx.save().FailedLvl = {45};
        fx.bus()->OnCollisionEnter(anObstacle(*lm));
        fx.w.step(1.3f);
        EXPECT_EQ(fx.scene(), "GamePlay") << "a crash goes on to the next level";
        EXPECT_EQ(fx.current(), 13);
        EXPECT_EQ(fx.save().FailedLvl, (std::vector<int>{45})) << "and keeps the failed list";
    }
    {
        // The dead end of the bare rules: level 40 next with 41..79 completed.
        GamePlayWorld fx;
        LevelManager* lm = fx.play(39);
        ASSERT_TRUE(lm);
        // Levels 0 to 49 count as completed, so both 39 and the next level, 40, are already done.
        // The crash must still load 40.
        fx.save().unlockLvl = listUpTo(50);
        fx.bus()->OnCollisionEnter(anObstacle(*lm));
        fx.w.step(1.3f);
        EXPECT_EQ(fx.current(), 40);
        EXPECT_EQ(fx.lm()->currentobj->name, "Level_040");
    }
}

}  // namespace
}  // namespace bp::test
