// The level's opening shot in the GamePlay scene: it flies to the bay and back to the
// follow camera's pose in its set time, any input cuts it short without the input being
// lost, and it stays out of tutorial lessons and of runs that do not ask for it.
#include <gtest/gtest.h>

#include <functional>

#include "GamePlayFixture.h"
#include "camera/MeshRaycast.h"
#include "game/levels/BayArrow.h"
#include "game/levels/OpeningShot.h"
#include "game/levels/TutorialLessons.h"
#include "render/Camera.h"

namespace bp::test {
namespace {

using levels::OpeningShot;

constexpr int kLevel = 100;  // past the tutorial, its bay off to one side at the start

struct ShotWorld {
    levels::OpeningShotSetting setting;
    GamePlayWorld fx;
    explicit ShotWorld(bool on, const std::string& levelDir = BP_LEVEL_DIR)
        : setting{on}, fx(std::nullopt, levelDir) {
        fx.w->provide<levels::OpeningShotSetting>(&setting);
    }

    OpeningShot& shot() { return *fx.w->findObjectOfType<OpeningShot>(); }
    Transform& camera() { return fx.w->find("Main Camera")->transform(); }
    Vec3 bus() const { return fx.bus()->transform().position(); }
};

struct Frame {
    Vec3 camera, bus;
    Quat look;
};

// Camera and bus every frame from the level's load, with `input` run before frame `at`.
std::vector<Frame> record(bool shotOn, int level, int frames, int at = -1,
                          const std::function<void(ShotWorld&)>& input = {}) {
    ShotWorld s(shotOn);
    s.fx.prefs.setInt("currentLevel", level);
    s.fx.w->loadSceneNow(scenes::kGamePlay);
    std::vector<Frame> out;
    for (int f = 0; f < frames; ++f) {
        if (f == at && input) input(s);
        s.fx.w.frames(1);
        out.push_back({s.camera().position(), s.bus(), s.camera().rotation()});
    }
    return out;
}

float gap(const Vec3& a, const Vec3& b) {
    return glm::length(a - b);
}

TEST(OpeningShot, ShowsTheBayAndEndsOnTheFollowCameraInItsTime) {
    ShotWorld s(true);
    ASSERT_TRUE(s.fx.play(kLevel, 1) && s.fx.lm()->levelLoaded());
    OpeningShot& shot = s.shot();
    ASSERT_TRUE(shot.running());
    // It ends while the follow rig still turns quickly, before the level slows it.
    ASSERT_LT(shot.totalSeconds(), 7.f);

    // Mid-shot the camera looks at the bay from its vantage point, the bay on screen.
    s.fx.w.step(shot.outSeconds + shot.holdSeconds / 2);
    EXPECT_EQ(shot.phase(), OpeningShot::Phase::Hold);
    EXPECT_LT(gap(s.camera().position(), shot.bayView().position), 1e-3f);
    Camera* cam = s.fx.w->find("Main Camera")->getComponent<Camera>();
    const Vec3 bay = levels::bayInPlay()->transform().position();
    const Vec3 onScreen = cam->worldToScreen(bay, {1280.f, 720.f});
    EXPECT_GT(onScreen.z, 0.f);
    EXPECT_NEAR(onScreen.x, 640.f, 200.f);
    EXPECT_NEAR(onScreen.y, 360.f, 200.f);

    int frames = 0;
    while (shot.running() && frames < 600) {
        s.fx.w.frames(1);
        ++frames;
    }
    EXPECT_FALSE(shot.skipped());
    EXPECT_NEAR(shot.elapsed(), shot.totalSeconds(), 1.5f * s.fx.w.frameDelta);
    EXPECT_FLOAT_EQ(s.fx.lm()->mainCamera->turnSpeed, 1.f);
}

TEST(OpeningShot, LeavesTheCameraExactlyWhereTheFollowCameraPutsIt) {
    const int frames = 330;  // 5.5 s: the shot's 4.5 s and a second after
    const auto with = record(true, kLevel, frames);
    const auto without = record(false, kLevel, frames);
    // Away from the bus while it runs...
    EXPECT_GT(gap(with[150].camera, without[150].camera), 5.f);
    // ...and on the follow camera's own path from the frame it ends.
    for (int f = 280; f < frames; ++f) {
        ASSERT_LT(gap(with[f].camera, without[f].camera), 1e-4f) << "frame " << f;
        ASSERT_GT(glm::dot(with[f].look, without[f].look) * glm::dot(with[f].look, without[f].look), 0.9999f);
    }
}

struct SkipCase {
    const char* name;
    std::function<void(ShotWorld&)> input;
};

class OpeningShotSkip : public ::testing::TestWithParam<SkipCase> {};

TEST_P(OpeningShotSkip, AnyInputCutsItShort) {
    ShotWorld s(true);
    ASSERT_TRUE(s.fx.play(kLevel, 1));
    OpeningShot& shot = s.shot();
    s.fx.w.step(0.8f);
    ASSERT_EQ(shot.phase(), OpeningShot::Phase::Out);
    GetParam().input(s);
    s.fx.w.frames(1);
    EXPECT_TRUE(shot.skipped());
    s.fx.w.step(shot.skipSeconds + 0.05f);
    EXPECT_EQ(shot.phase(), OpeningShot::Phase::Done);
    EXPECT_LT(shot.elapsed(), 0.8f + shot.skipSeconds + 0.1f);
    // Back behind the bus, looking at it.
    const Vec3 toBus = glm::normalize(s.bus() - s.camera().position());
    EXPECT_GT(glm::dot(toBus, s.camera().forward()), 0.9f);
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, OpeningShotSkip,
    ::testing::Values(SkipCase{"key", [](ShotWorld& s) { s.fx.script.pressKey(Key::Up); }},
                      SkipCase{"space", [](ShotWorld& s) { s.fx.script.tapKey(Key::Space); }},
                      SkipCase{"touch",
                               [](ShotWorld& s) {
                                   s.fx.script.touchDown(3, {640.f, 300.f});
                               }},
                      SkipCase{"pause_button",
                               [](ShotWorld& s) { s.fx.w.tapBinding("LevelManager.PasueBtnClick"); }},
                      SkipCase{"gamepad_button",
                               [](ShotWorld& s) {
                                   GamepadState pad;
                                   pad.connected = true;
                                   pad.held.set(size_t(GamepadButton::A));
                                   s.fx.script.setGamepad(pad);
                               }},
                      SkipCase{"gamepad_trigger",
                               [](ShotWorld& s) {
                                   GamepadState pad;
                                   pad.connected = true;
                                   pad.rightTrigger = 0.6f;
                                   s.fx.script.setGamepad(pad);
                               }}),
    [](const auto& p) { return std::string(p.param.name); });

// The accelerator pressed to skip drives the bus at once: the bus's path is the one it
// takes with no shot at all.
TEST(OpeningShot, TheKeyThatSkipsItDrivesAtOnce) {
    const int at = 40, frames = 160;
    auto press = [](ShotWorld& s) { s.fx.script.pressKey(Key::Up); };
    const auto with = record(true, kLevel, frames, at, press);
    const auto without = record(false, kLevel, frames, at, press);
    EXPECT_GT(gap(with.back().bus, with[at].bus), 1.f);
    for (int f = 0; f < frames; ++f) ASSERT_EQ(with[f].bus, without[f].bus) << "frame " << f;
}

// Paused mid-shot (the orbit camera stops placing the camera), the camera glides back to
// the orbit camera's last pose and stays there, not at the shot's.
TEST(OpeningShot, PausingMidShotLeavesTheCameraBehindTheBus) {
    const auto without = record(false, kLevel, 60);
    ShotWorld s(true);
    s.fx.prefs.setInt("currentLevel", kLevel);
    s.fx.w->loadSceneNow(scenes::kGamePlay);
    s.fx.w.frames(58);
    ASSERT_TRUE(s.shot().running());
    ASSERT_TRUE(s.fx.w.tapBinding("LevelManager.PasueBtnClick"));  // frames 59 and 60
    ASSERT_EQ(s.fx.w->time().timeScale, 0.f);
    s.fx.w.step(1.f);
    EXPECT_EQ(s.shot().phase(), OpeningShot::Phase::Done);
    EXPECT_LT(gap(s.camera().position(), without[58].camera), 0.05f);
}

struct WhenCase {
    const char* name;
    bool setting;
    int level;
    bool lessonsDone;
    bool runs;
};

class OpeningShotWhen : public ::testing::TestWithParam<WhenCase> {};

TEST_P(OpeningShotWhen, RunsOnlyWhenAskedAndNotDuringALesson) {
    const WhenCase c = GetParam();
    ShotWorld s(c.setting);
    if (c.lessonsDone)
        for (const char* flag : tutorial::kFlagOfLevel) s.fx.prefs.setInt(flag, 1);
    ASSERT_TRUE(s.fx.play(c.level, 2));
    EXPECT_EQ(s.shot().running(), c.runs);
}

INSTANTIATE_TEST_SUITE_P(Cases, OpeningShotWhen,
                         ::testing::Values(WhenCase{"not_asked", false, kLevel, true, false},
                                           WhenCase{"asked", true, kLevel, true, true},
                                           WhenCase{"first_lesson", true, 0, false, false},
                                           WhenCase{"first_level_replayed", true, 0, true, true},
                                           WhenCase{"camera_lesson", true, 4, false, false},
                                           WhenCase{"steering_choice_card", true, 5, false, false},
                                           WhenCase{"past_the_tutorial_fresh_store", true, 6, false, true}),
                         [](const auto& p) { return std::string(p.param.name); });

// A wall as high as a container stack between the plain vantage point and the bay: the
// shot looks from higher up instead, and nothing drawn stands between it and the bay.
TEST(OpeningShot, LooksOverWhatWouldHideTheBay) {
    ShotWorld s(true, BP_SCENE_FIXTURES "/walled");
    ASSERT_TRUE(s.fx.play(12, 1) && s.fx.lm()->levelLoaded());
    GameObject* bay = levels::bayInPlay();
    const Vec3 at = bay->transform().position() + Vec3(0.f, 0.3f, 0.f);
    MeshRayFilter filter;
    filter.ignoreAlso = bay;
    MeshRayHit hit;
    const levels::ShotPose plain = levels::bayViewFrom(s.bus(), bay->transform().position());
    ASSERT_TRUE(raycastMeshes(s.fx.w.world, plain.position, at, filter, hit)) << "the fixture hides the bay";
    EXPECT_NE(hit.object->name.find("wall"), std::string::npos) << hit.object->name;

    s.fx.w.step(s.shot().outSeconds + 0.3f);
    ASSERT_EQ(s.shot().phase(), OpeningShot::Phase::Hold);
    EXPECT_FALSE(raycastMeshes(s.fx.w.world, s.camera().position(), at, filter, hit)) << hit.object->name;
}

TEST(OpeningShot, BayViewLooksDownOnTheBayFromTheBusSide) {
    struct Case {
        Vec3 bus, bay;
    } cases[] = {
        {{0, 0, -60}, {0, 0, 0}}, {{30, 0, 0}, {0, 0, 0}}, {{2, 0, 1}, {0, 0, 0}}, {{0, 0, 0}, {0, 0, 0}}};
    for (const Case& c : cases) {
        const levels::ShotPose p = levels::bayViewFrom(c.bus, c.bay);
        const Vec3 fwd = p.rotation * Vec3(0, 0, 1);
        const Vec3 toBay = glm::normalize(c.bay + Vec3(0, 0.5f, 0) - p.position);
        EXPECT_GT(glm::dot(fwd, toBay), 0.999f);
        EXPECT_GT(p.position.y, 7.f);  // above the lot's containers and walls
        EXPECT_LT(fwd.y, -0.4f);       // looking down on it
        Vec3 side = p.position - c.bay, toBus = c.bus - c.bay;
        side.y = toBus.y = 0.f;
        if (glm::length(toBus) > 1e-3f) {
            EXPECT_GT(glm::dot(side, toBus), 0.f);
        }
    }
}

}  // namespace
}  // namespace bp::test
