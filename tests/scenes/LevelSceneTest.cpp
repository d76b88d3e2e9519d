// Every level in the "GamePlay" scene on the null renderer: each level file becomes a
// drivable level with every piece drawn, the bay on its painted lines, the bus on its
// start marker; the controls drive it, the bay sets off the confetti, a bad file is
// reported and the player goes back to the menu.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "GamePlayFixture.h"
#include "camera/FollowCamera.h"
#include "game/levels/BarrierArm.h"
#include "game/levels/LevelBuilder.h"
#include "game/levels/LevelFile.h"
#include "game/levels/LevelProp.h"
#include "game/vehicle/VehicelController.h"
#include "render/Camera.h"
#include "render/ConfettiEmitter.h"
#include "render/MeshRenderer.h"
#include "scenes/GameScenes.h"

namespace bp::test {
namespace {

namespace fs = std::filesystem;
using levels::LevelBuilder;
using ::testing::IsEmpty;

levels::LevelData readLevel(int n) {
    auto parsed = levels::readLevelFile(LevelBuilder::pathFor(BP_LEVEL_DIR, n));
    EXPECT_TRUE(parsed) << parsed.error.text();
    return parsed ? *parsed.level : levels::LevelData{};
}

float headingDifference(float a, float b) {
    float d = std::fmod(a - b + 540.f, 360.f) - 180.f;
    return std::fabs(d);
}

// The additive wash inside the bay's outline spans the bay less a 0.1 m margin.
const Mesh* bayFill(GameObject& bay) {
    for (MeshRenderer* r : bay.getComponents<MeshRenderer>())
        if (r->material.blend == BlendMode::Additive) return r->mesh.get();
    return nullptr;
}

class EveryLevel : public ::testing::TestWithParam<int> {};

TEST_P(EveryLevel, BuildsWithArtAndTheBusOnItsStart) {
    const int n = GetParam();
    const levels::LevelData data = readLevel(n);
    GamePlayWorld fx;
    LevelManager* lm = fx.play(n, 30);
    ASSERT_TRUE(lm && lm->levelLoaded());
    GameObject* level = lm->currentobj.get();
    EXPECT_THAT(GamePlayWorld::problems(), IsEmpty());

    // Every piece has something to draw.
    std::vector<levels::LevelProp*> props;
    level->getComponentsInChildren(props, true);
    ASSERT_GE(props.size(), data.obstacles.size() + data.decorations.size() + 1);
    for (levels::LevelProp* p : props) {
        auto renderers = p->gameObject().getComponents<MeshRenderer>();
        ASSERT_FALSE(renderers.empty()) << p->gameObject().path();
        for (MeshRenderer* r : renderers)
            ASSERT_TRUE(r->mesh && r->mesh->triangleCount() > 0) << p->gameObject().path();
    }

    // The glowing bay under the finish, painted between the bay lines, holding the volume.
    GameObject* finish = level->child(LevelBuilder::Finish);
    ASSERT_NE(finish, nullptr);
    GameObject* bay = finish->findChild("Bay");
    ASSERT_NE(bay, nullptr);
    bool cyanGlow = false;
    for (MeshRenderer* r : bay->getComponents<MeshRenderer>())
        cyanGlow |=
            r->material.emissiveStrength > 0.3f && r->material.emissive.b > r->material.emissive.r + 0.5f;
    EXPECT_TRUE(cyanGlow);
    const Mesh* fill = bayFill(*bay);
    ASSERT_NE(fill, nullptr);
    const float halfWidth = fill->boundsMax.x + 0.1f, halfLength = fill->boundsMax.z + 0.1f;
    Vec3 inBay = bay->transform().inverseTransformPoint(finish->transform().position());
    EXPECT_LT(std::fabs(inBay.x), 0.05f);
    EXPECT_LT(std::fabs(inBay.z) + data.finish.size.z * 0.5f, halfLength + 0.5f);
    for (const levels::Decoration& d : data.decorations) {
        if (d.kind != "bay_line") continue;
        Vec3 line = bay->transform().inverseTransformPoint({d.pose.position.x, 0.f, d.pose.position.z});
        EXPECT_NEAR(std::fabs(line.x), halfWidth, 0.05f);
        EXPECT_NEAR(line.z, 0.f, 0.05f);
    }

    // The bus where the level starts it, facing its way, in the gear it starts in.
    GameObject* bus = fx.w->findWithTag("Player");
    ASSERT_NE(bus, nullptr);
    Vec3 at = bus->transform().position();
    EXPECT_NEAR(at.x, data.start.position.x, 0.15f);
    EXPECT_NEAR(at.z, data.start.position.z, 0.15f);
    EXPECT_LT(headingDifference(FollowCamera::headingOf(bus->transform(), 0.f), data.start.yaw), 1.f);
    auto* vc = bus->getComponent<VehicelController>();
    ASSERT_NE(vc, nullptr);
    EXPECT_EQ(vc->controls.Direction, data.isreveseCheck ? -1 : 1);
    EXPECT_EQ(fx.cars()->Direction, data.isreveseCheck ? -1 : 1);
    EXPECT_NE(bus->getComponentInChildren<MeshRenderer>(), nullptr);  // dressed
}

INSTANTIATE_TEST_SUITE_P(Levels, EveryLevel, ::testing::Range(0, levels::kLevelCount));

// Level 1 starts nose to a wall in reverse: the reverse form of the direction button
// shows, the accelerator pressed on screen backs the bus away, and one press of the
// direction button switches to forward with the forward form shown.
TEST(LevelScene, ReverseStartBacksAwayOnTheAcceleratorButton) {
    GamePlayWorld fx;
    ASSERT_TRUE(fx.play(1, 20));
    GameObject* bus = fx.w->findWithTag("Player");
    ASSERT_NE(bus, nullptr);
    CarsController* cars = fx.cars();
    EXPECT_EQ(cars->Direction, -1);
    EXPECT_FALSE(cars->Forward_button->activeSelf());
    EXPECT_TRUE(cars->Backward_button->activeSelf());
    const Vec3 p0 = bus->transform().position();
    const Vec3 facing = bus->transform().rotation() * Vec3(0, 0, 1);
    auto accel = fx.ui.findButton("CarsController.ToogleAccelerate", 1);
    ASSERT_TRUE(accel);
    fx.script.touchDown(0, accel->center);
    fx.w.frames(120);
    EXPECT_LT(glm::dot(bus->transform().position() - p0, facing), -1.f);
    fx.script.touchUp(0, accel->center);
    fx.w.frames(2);
    cars->ChangeDirection();
    EXPECT_EQ(cars->Direction, 1);
    EXPECT_TRUE(cars->Forward_button->activeSelf());
    EXPECT_FALSE(cars->Backward_button->activeSelf());
}

// Level 3 starts with the layout after the brake lesson once the brake is learned: the
// barrier (child 1) is off and child 2 on, so the road to the bay is open. While the
// lesson is still to come, the barrier stands until braking at the prompt opens it.
TEST(LevelScene, LevelThreeStartsWithTheAfterBrakeLayout) {
    for (int learned : {1, 0}) {
        GamePlayWorld fx;
        fx.prefs.setInt("PressBreak", learned);
        LevelManager* lm = fx.play(3);
        ASSERT_TRUE(lm && lm->levelLoaded());
        EXPECT_EQ(lm->currentobj->child(LevelBuilder::BarrierChild)->activeSelf(), learned == 0);
        EXPECT_EQ(lm->currentobj->child(LevelBuilder::AfterBrake)->activeSelf(), learned == 1);
    }
}

// The bus reaching the bay sets off the confetti there, and not before.
TEST(LevelScene, ReachingTheBaySetsOffTheConfetti) {
    GamePlayWorld fx;
    LevelManager* lm = fx.play(0, 20);
    ASSERT_TRUE(lm);
    ConfettiEmitter* confetti = nullptr;
    for (ConfettiEmitter* c : [&] {
             std::vector<ConfettiEmitter*> v;
             lm->currentobj->getComponentsInChildren(v, true);
             return v;
         }())
        confetti = c;
    ASSERT_NE(confetti, nullptr);
    EXPECT_TRUE(confetti->particles().empty());
    GameObject* bus = fx.w->findWithTag("Player");
    GameObject* bay = lm->currentobj->child(LevelBuilder::Finish)->findChild("Bay");
    ASSERT_TRUE(bus && bay);
    bus->transform().localPosition = bay->transform().position() + Vec3(0.f, 0.05f, 0.f);
    fx.w.frames(5);
    EXPECT_FALSE(confetti->particles().empty());
}

struct TempDir {
    fs::path path;
    TempDir() {
        path = fs::temp_directory_path() / ("bp_level_scene_" + std::to_string(::getpid()));
        fs::create_directories(path / "levels");
    }
    ~TempDir() { fs::remove_all(path); }
    void write(const std::string& name, const std::string& text) {
        std::ofstream(path / "levels" / name) << text;
    }
};

// A file that cannot be read builds no level: the log names the file and what is wrong,
// the player sees a short message with no controls, and 2.5 s later is back in the menu.
TEST(LevelScene, UnreadableLevelIsReportedAndReturnsToTheMenu) {
    TempDir dir;
    dir.write("level_007.json", "{\"format\": 1, \"level\": 7");
    struct Case {
        std::string dir;
        int level;
        std::string expect;
    } cases[] = {
        {(dir.path / "levels").string(), 7, "level_007.json: not valid JSON"},
        {(dir.path / "nowhere").string(), 3, "level_003.json: cannot open the file"},
    };
    for (const Case& c : cases) {
        GamePlayWorld fx(std::nullopt, c.dir);
        LevelManager* lm = fx.play(c.level);
        ASSERT_NE(lm, nullptr);
        EXPECT_FALSE(lm->levelLoaded());
        auto problems = GamePlayWorld::problems();
        ASSERT_FALSE(problems.empty()) << c.expect;
        EXPECT_THAT(problems[0], ::testing::HasSubstr(c.expect));
        EXPECT_TRUE(lm->loadErrorPanel->activeInHierarchy());
        EXPECT_FALSE(lm->AllControlHide->activeInHierarchy());
        EXPECT_FALSE(lm->Player->activeInHierarchy());
        EXPECT_EQ(fx.current(), c.level);  // nothing recorded, nothing skipped
        fx.w.step(2.6f);
        EXPECT_EQ(fx.scene(), scenes::kMainMenu);
    }
}

// The registered scene builds the level the store names, from the folder the
// environment names when it names one.
TEST(LevelScene, RegisteredSceneReadsTheLevelAndTheAssetFolder) {
    TempDir dir;
    std::ifstream in(LevelBuilder::pathFor(BP_LEVEL_DIR, 3));
    std::stringstream text;
    text << in.rdbuf();
    std::string s = text.str();
    size_t at = s.find("\"city_day\"");
    ASSERT_NE(at, std::string::npos);
    s.replace(at, 10, "\"port_night\"");
    dir.write("level_003.json", s);

    struct Case {
        const char* assets;  // null: the source tree's
        levels::Theme theme;
    } cases[] = {{nullptr, levels::Theme::CityDay}, {"temp", levels::Theme::PortNight}};
    for (const Case& c : cases) {
        if (c.assets)
            setenv("BUSPARKING_ASSETS", dir.path.c_str(), 1);
        else
            unsetenv("BUSPARKING_ASSETS");
        GamePlayWorld fx;
        scenes::registerGameScenes(fx.w.world);
        LevelManager* lm = fx.play(3);
        ASSERT_TRUE(lm && lm->levelLoaded());
        GameObject* level = lm->currentobj.get();
        EXPECT_EQ(level->name, "Level_003");
        auto* ground = level->child(LevelBuilder::Ground)->getComponent<levels::LevelProp>();
        ASSERT_NE(ground, nullptr);
        EXPECT_EQ(ground->theme, c.theme);
    }
    unsetenv("BUSPARKING_ASSETS");
}

}  // namespace
}  // namespace bp::test
