// The tutorial of levels 0-4 in the "GamePlay" scene: each lesson played through by
// touching the controls its hints point at, the lesson rules' edge cases, and a table
// over every combination of stored step flags showing that no level starts with a
// control hidden that nothing will bring back.

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "GamePlayFixture.h"
#include "core/Animator.h"
#include "game/levels/GamePlayTutManager.h"
#include "game/levels/LevelManager.h"
#include "game/levels/TutorialLessons.h"
#include "ui/EventSystem.h"

namespace bp::test {
namespace {

constexpr std::array<const char*, 5> kFlags = {"SpeedActionDone", "PressGearBox", "SecondAction",
                                               "PressBreak", "AfterCamRotate"};
// The controls a lesson may hide, and must give back.
constexpr std::array<const char*, 7> kControls = {"Accelerator", "Brake",   "Direction", "SteeringControls",
                                                  "Pause",       "Restart", "SkipLevel"};

GameObject* find(GamePlayWorld& fx, const char* name) {
    return fx.w->find(name);
}

bool shown(GamePlayWorld& fx, const char* name) {
    GameObject* o = find(fx, name);
    return o && o->activeInHierarchy();
}

// The hint overlay showing, or "" when none is.
std::string hintShown(GamePlayWorld& fx) {
    std::string out;
    for (const char* h : {"CameraHint", "AccelerateHint", "SteerHint", "GearHint", "BrakeHint"})
        if (shown(fx, h)) out += out.empty() ? h : std::string("+") + h;
    return out;
}

// The screen centre of the topmost button bound to `call`, which a finger can reach
// (nothing covers it), or nullopt.
std::optional<Vec2> reachable(GamePlayWorld& fx, const char* call) {
    auto b = fx.ui.findButton(call);
    if (!b) return std::nullopt;
    bool onIt = false;
    for (GameObject* hit = fx.ui.events().raycast(b->center); hit; hit = hit->parent())
        onIt = onIt || hit == b->object;
    if (!onIt) return std::nullopt;
    return b->center;
}

// A finger on the control bound to `call`, held for `hold` seconds.
void touch(GamePlayWorld& fx, const char* call, float hold = 0.1f, bool lift = true) {
    auto at = reachable(fx, call);
    ASSERT_TRUE(at) << call << " cannot be touched";
    fx.script.touchDown(7, *at);
    fx.w.frames(1);
    fx.w.step(hold);
    if (lift) {
        fx.script.touchUp(7, *at);
        fx.w.frames(1);
    }
}

void allControlsBack(GamePlayWorld& fx) {
    for (const char* c : kControls) EXPECT_TRUE(shown(fx, c)) << c << " is still hidden";
    EXPECT_EQ(hintShown(fx), "");
}

// The step that ends every lesson but the camera's: the accelerator pressed again, and
// 1.2 s later every control back and the lesson's flag stored.
void acceleratorEndsTheLesson(GamePlayWorld& fx, const char* flag) {
    touch(fx, "CarsController.ToogleAccelerate", 0.2f);
    fx.w.step(1.3f);
    allControlsBack(fx);
    EXPECT_EQ(fx.prefs.getInt(flag, 0), 1) << flag;
    EXPECT_EQ(fx.prefs.getInt("SpeedActionDone", 0), 1);
}

GamePlayTutManager& tut() {
    return *GamePlayTutManager::instance.get();
}

TEST(Tutorial, LevelZeroTeachesThePedal) {
    GamePlayWorld fx;
    fx.play(0);
    EXPECT_EQ(hintShown(fx), "AccelerateHint");
    EXPECT_TRUE(shown(fx, "AcceleratePanel"));
    EXPECT_FALSE(shown(fx, "Brake"));
    EXPECT_FALSE(shown(fx, "Direction"));
    touch(fx, "CarsController.ToogleAccelerate", 0.1f);
    fx.w.step(0.8f);
    EXPECT_TRUE(shown(fx, "AcceleratePanel")) << "the card stays 1.2 s after the press";
    fx.w.step(0.4f);
    EXPECT_FALSE(shown(fx, "AcceleratePanel"));
    allControlsBack(fx);
    EXPECT_EQ(fx.prefs.getInt("SpeedActionDone", 0), 1);
}

TEST(Tutorial, LevelOneTeachesTheDirectionGear) {
    GamePlayWorld fx;
    fx.play(1);
    EXPECT_FALSE(shown(fx, "SteeringControls"));
    EXPECT_FALSE(shown(fx, "Brake"));
    EXPECT_EQ(hintShown(fx), "") << "the gear hint waits timer[2] s";
    fx.w.step(1.1f);
    EXPECT_EQ(hintShown(fx), "GearHint");
    const int direction = fx.cars()->Direction;
    touch(fx, "CarsController.ChangeDirection");
    EXPECT_EQ(fx.cars()->Direction, -direction);
    fx.w.step(1.1f);
    EXPECT_EQ(hintShown(fx), "AccelerateHint");
    EXPECT_FALSE(shown(fx, "Direction"));
    EXPECT_EQ(fx.prefs.getInt("SpeedActionDone", 1), 0) << "the accelerate step is open again";
    acceleratorEndsTheLesson(fx, "PressGearBox");
}

GameObject* levelTrigger(GamePlayWorld& fx, const char* tag) {
    GameObject* level = fx.lm()->currentobj.get();
    GameObject* triggers = level ? level->child(5) : nullptr;
    for (size_t i = 0; triggers && i < triggers->childCount(); ++i)
        if (triggers->child(i)->tag == tag) return triggers->child(i);
    return nullptr;
}

// Both steering sets: the wheel (touched) and the buttons (a side pressed).
TEST(Tutorial, LevelTwoTeachesSteeringWithEitherControlSet) {
    for (int type : {0, 1}) {
        SCOPED_TRACE(type == 0 ? "buttons" : "wheel");
        GamePlayWorld fx;
        fx.prefs.setInt("ControlChange", type);
        fx.play(2);
        EXPECT_EQ(hintShown(fx), "AccelerateHint");
        EXPECT_FALSE(shown(fx, "Brake"));
        touch(fx, "CarsController.ToogleAccelerate", 0.2f, false);
        fx.w.step(1.3f);
        EXPECT_FALSE(shown(fx, "AcceleratePanel"));
        GameObject* steer = levelTrigger(fx, "SteerTrigger");
        ASSERT_NE(steer, nullptr);
        fx.bus()->OnTriggerEnter(*steer);
        fx.w.frames(2);
        EXPECT_EQ(hintShown(fx), "SteerHint");
        EXPECT_FALSE(fx.cars()->Accelerate) << "the bus stops accelerating at the prompt";
        fx.bus()->OnTriggerEnter(*steer);  // a second entry shows nothing new
        fx.w.frames(2);
        EXPECT_EQ(hintShown(fx), "SteerHint");
        fx.script.touchUp(7, {0.f, 0.f});
        fx.w.frames(1);
        if (type == 0) {
            touch(fx, "CarsController.Toogleft", 0.2f);
        } else {
            GameObject* wheel = find(fx, "SteeringWheel");
            ASSERT_TRUE(wheel && wheel->activeInHierarchy());
            Vec2 c[4];
            wheel->getComponent<RectTransform>()->getWorldCorners(c);
            const Vec2 mid = (c[0] + c[2]) * 0.5f;
            fx.script.touchDown(8, mid);
            fx.w.frames(2);
            fx.script.touchUp(8, mid);
            fx.w.frames(1);
        }
        fx.w.step(1.1f);
        EXPECT_EQ(hintShown(fx), "AccelerateHint");
        EXPECT_FALSE(shown(fx, "Restart"));
        acceleratorEndsTheLesson(fx, "SecondAction");
    }
}

TEST(Tutorial, LevelThreeTeachesTheBrakeAndOpensTheBarrier) {
    GamePlayWorld fx;
    fx.play(3);
    GameObject* level = fx.lm()->currentobj.get();
    ASSERT_TRUE(level->child(1)->activeSelf()) << "the barrier stands for the lesson";
    EXPECT_EQ(hintShown(fx), "AccelerateHint");
    GameObject* brakeZone = levelTrigger(fx, "BreakTrigger");
    ASSERT_NE(brakeZone, nullptr);
    fx.bus()->OnTriggerEnter(*brakeZone);
    fx.w.frames(2);
    EXPECT_EQ(hintShown(fx), "BrakeHint");
    EXPECT_TRUE(fx.cars()->Brake) << "the brake is held for the player";
    touch(fx, "CarsController.ToogleBrake");
    EXPECT_FALSE(fx.cars()->Brake);
    fx.w.step(0.2f);
    Animator* arm = level->child(1)->child(0)->getComponent<Animator>();
    ASSERT_NE(arm, nullptr);
    EXPECT_TRUE(arm->GetBool("IsOpen"));
    EXPECT_FALSE(shown(fx, "Pause"));
    fx.w.step(1.5f);
    EXPECT_EQ(hintShown(fx), "AccelerateHint");
    EXPECT_TRUE(shown(fx, "AcceleratePanel"));
    acceleratorEndsTheLesson(fx, "PressBreak");
}

TEST(Tutorial, LevelFourTeachesTheCameraAndEndsTheTutorial) {
    GamePlayWorld fx;
    fx.play(4);
    EXPECT_EQ(hintShown(fx), "CameraHint");
    EXPECT_FALSE(shown(fx, "Brake"));
    // One finger dragged across the empty middle of the screen.
    fx.script.touchDown(3, {640.f, 400.f});
    fx.w.frames(1);
    for (int i = 1; i <= 10; ++i) {
        fx.script.touchMove(3, {640.f + 12.f * float(i), 400.f});
        fx.w.frames(1);
    }
    fx.script.touchUp(3, {760.f, 400.f});
    fx.w.step(1.5f);
    allControlsBack(fx);
    for (const char* k : kFlags) EXPECT_EQ(fx.prefs.getInt(k, 0), 1) << k;
}

TEST(Tutorial, AFinishedLessonDoesNotRepeat) {
    GamePlayWorld fx;
    fx.play(0);
    touch(fx, "CarsController.ToogleAccelerate", 0.2f);
    fx.w.step(1.3f);
    fx.lm()->RestartClick();
    fx.w.frames(3);
    EXPECT_EQ(hintShown(fx), "") << "after a restart";
    fx.play(0);
    EXPECT_EQ(hintShown(fx), "") << "on a replay";

    // Leaving level 2 half-way does not re-open the level-0 lesson learned before.
    fx.play(2);
    EXPECT_EQ(fx.prefs.getInt("SpeedActionDone", 1), 0);
    fx.play(0);
    EXPECT_EQ(hintShown(fx), "");
    EXPECT_EQ(fx.prefs.getInt("SpeedActionDone", 0), 1);
}

TEST(Tutorial, TheBarrierStaysShutWhenTheBrakeIsAlreadyLearned) {
    GamePlayWorld fx;
    fx.play(3);
    fx.prefs.setInt("PressBreak", 1);
    tut().PressBreakBoxAction();
    Animator* arm = fx.lm()->currentobj->child(1)->child(0)->getComponent<Animator>();
    EXPECT_FALSE(arm->GetBool("IsOpen"));
}

// The accelerate hint's card stays while no level has been completed yet, and hides
// itself from the first start after one has.
TEST(Tutorial, TheHintCardStepsAsideOnceALevelIsCompleted) {
    for (int done : {0, 1}) {
        GamePlayWorld fx;
        fx.prefs.setInt("Tutorial", done);
        fx.play(0);
        EXPECT_EQ(hintShown(fx), "AccelerateHint");
        EXPECT_EQ(shown(fx, "AcceleratePanel"), done == 0) << "Tutorial=" << done;
    }
}

// A level that ends while a hint still points at a control (the autopilot or a replay
// parked it, or the player finished in the middle of a lesson) takes its hints with the
// controls: none is left over the level-complete screen.
TEST(Tutorial, NoHintOutlivesTheLevelsControls) {
    for (int level : {0, 1, 2}) {
        GamePlayWorld fx;
        fx.play(level);
        fx.w.step(1.1f);  // past the hints' own delays
        ASSERT_NE(hintShown(fx), "") << "level " << level;
        fx.lm()->LevelComplteCallBack();
        fx.w.frames(2);
        EXPECT_TRUE(shown(fx, "LevelCompletePanel")) << "level " << level;
        EXPECT_EQ(hintShown(fx), "") << "level " << level;
    }
}

// Every combination of the five stored flags at the start of levels 0-5: a hidden
// control always belongs to a lesson that runs (whose action brings it back), a learned
// lesson shows nothing, and from level 5 on no hint shows and all five flags read 1.
TEST(Tutorial, NoLevelStartsWithAControlLeftHidden) {
    GamePlayWorld fx;
    for (int level = 0; level <= 5; ++level) {
        for (int bits = 0; bits < 32; ++bits) {
            tutorial::Flags flags{};
            for (int i = 0; i < 5; ++i) {
                flags[i] = (bits >> i) & 1;
                fx.prefs.setInt(kFlags[i], flags[i]);
            }
            fx.play(level, 1);
            SCOPED_TRACE("level " + std::to_string(level) + " flags " + std::to_string(bits));
            const bool runs = tutorial::lessonRuns(level, flags);
            EXPECT_EQ(tut().lessonLevel(), runs ? level : -1);
            for (const char* c : kControls) {
                if (!shown(fx, c)) {
                    EXPECT_TRUE(runs) << c << " hidden with no lesson to bring it back";
                }
            }
            if (!runs) {
                EXPECT_EQ(hintShown(fx), "");
            }
            if (level == 5) {
                for (const char* k : kFlags) EXPECT_EQ(fx.prefs.getInt(k, 0), 1) << k;
            }
        }
    }
}

TEST(Tutorial, TheLevelControllerMarksOnlyTheLessonsBehindThePlayer) {
    struct Case {
        int level;
        std::vector<std::string> passed;
    } cases[] = {
        {0, {}},
        {1, {"SpeedActionDone"}},
        {3, {"SpeedActionDone", "PressGearBox", "SecondAction"}},
        {4, {"SpeedActionDone", "PressGearBox", "SecondAction", "PressBreak"}},
        {5, {"SpeedActionDone", "PressGearBox", "SecondAction", "PressBreak", "AfterCamRotate"}},
        {119, {"SpeedActionDone", "PressGearBox", "SecondAction", "PressBreak", "AfterCamRotate"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> got;
        for (const char* k : tutorial::flagsPassedAt(c.level)) got.push_back(k);
        EXPECT_EQ(got, c.passed) << "level " << c.level;
    }
}

}  // namespace
}  // namespace bp::test
