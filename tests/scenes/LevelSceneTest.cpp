// The level scene on the null renderer: every level file becomes a drivable scene with
// every piece drawn, the bay on its painted lines, the bus on its start marker; the
// controls drive it, the bay sets off the confetti, and a bad file is reported.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "LevelSceneFixture.h"
#include "camera/FollowCamera.h"
#include "game/levels/BarrierArm.h"
#include "game/levels/LevelBuilder.h"
#include "game/levels/LevelFile.h"
#include "game/levels/LevelProp.h"
#include "game/state/GameStats.h"
#include "game/vehicle/VehicelController.h"
#include "render/Camera.h"
#include "render/ConfettiEmitter.h"
#include "render/MeshRenderer.h"
#include "scenes/GameScenes.h"
#include "scenes/SandboxControls.h"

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
    LevelSceneWorld fx;
    ASSERT_NE(fx.build(n), nullptr);
    fx.w.frames(30);
    EXPECT_THAT(LevelSceneWorld::problems(), IsEmpty());

    // Every piece has something to draw.
    std::vector<levels::LevelProp*> props;
    fx.level->getComponentsInChildren(props, true);
    ASSERT_GE(props.size(), data.obstacles.size() + data.decorations.size() + 1);
    for (levels::LevelProp* p : props) {
        auto renderers = p->gameObject().getComponents<MeshRenderer>();
        ASSERT_FALSE(renderers.empty()) << p->gameObject().path();
        for (MeshRenderer* r : renderers)
            ASSERT_TRUE(r->mesh && r->mesh->triangleCount() > 0) << p->gameObject().path();
    }

    // The glowing bay under the finish, painted between the bay lines, holding the volume.
    GameObject* finish = fx.level->child(LevelBuilder::Finish);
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
    EXPECT_NE(bus->getComponentInChildren<MeshRenderer>(), nullptr);  // dressed
}

INSTANTIATE_TEST_SUITE_P(Levels, EveryLevel, ::testing::Range(0, levels::kLevelCount));

// Level 1 starts nose to a wall: the accelerator, pressed on screen, backs the bus away.
TEST(LevelScene, ReverseStartBacksAwayOnTheAcceleratorButton) {
    LevelSceneWorld fx;
    ASSERT_NE(fx.build(1), nullptr);
    fx.w.frames(20);
    GameObject* bus = fx.w->findWithTag("Player");
    ASSERT_NE(bus, nullptr);
    const Vec3 p0 = bus->transform().position();
    const Vec3 facing = bus->transform().rotation() * Vec3(0, 0, 1);
    const UiWidgetInfo* accel = nullptr;
    auto widgets = fx.ui.widgets();
    for (const auto& wi : widgets)
        if (wi.path.ends_with("Accelerator")) accel = &wi;
    ASSERT_NE(accel, nullptr);
    fx.script.touchDown(0, accel->center);
    fx.w.frames(120);
    EXPECT_LT(glm::dot(bus->transform().position() - p0, facing), -1.f);
    fx.script.touchUp(0, accel->center);
}

// Level 3's barrier stays down while the bus drives into the brake prompt, and lifts
// when the driver brakes there, so the road to the bay opens.
TEST(LevelScene, BrakingInThePromptLiftsTheBarrier) {
    LevelSceneWorld fx;
    ASSERT_NE(fx.build(3), nullptr);
    GameObject* bus = fx.w->findWithTag("Player");
    auto* controls = fx.w->findObjectOfType<SandboxControls>();
    auto* arm = fx.level->child(LevelBuilder::BarrierChild)->child(0)->getComponent<levels::BarrierArm>();
    GameObject* prompt = fx.level->child(LevelBuilder::Triggers)->findChild("BreakTrigger");
    ASSERT_TRUE(bus && controls && arm && prompt);
    fx.w.frames(10);
    controls->Brake(1);  // braking before the prompt opens nothing
    fx.w.frames(30);
    controls->Brake(0);
    EXPECT_FALSE(arm->isOpen());
    const float promptZ = prompt->transform().position().z;
    controls->Accelerate(1);
    for (int i = 0; i < 900 && bus->transform().position().z + 5.f < promptZ; ++i) fx.w.frames(1);
    controls->Accelerate(0);
    ASSERT_GT(bus->transform().position().z + 5.f, promptZ);  // the nose is in the prompt
    fx.w.frames(30);
    EXPECT_FALSE(arm->isOpen());
    controls->Brake(1);
    fx.w.step(2.f);
    EXPECT_TRUE(arm->isOpen());
}

// The bus reaching the bay sets off the confetti there, and not before.
TEST(LevelScene, ReachingTheBaySetsOffTheConfetti) {
    LevelSceneWorld fx;
    ASSERT_NE(fx.build(0), nullptr);
    fx.w.frames(20);
    auto* confetti = fx.w->findObjectOfType<ConfettiEmitter>();
    ASSERT_NE(confetti, nullptr);
    EXPECT_TRUE(confetti->particles().empty());
    GameObject* bus = fx.w->findWithTag("Player");
    GameObject* bay = fx.level->child(LevelBuilder::Finish)->findChild("Bay");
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
// and the scene still has a sky and a camera to show.
TEST(LevelScene, UnreadableLevelIsReportedAndBuildsNothing) {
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
        LevelSceneWorld fx;
        EXPECT_EQ(fx.build(c.level, c.dir), nullptr);
        auto problems = LevelSceneWorld::problems();
        ASSERT_EQ(problems.size(), 1u) << c.expect;
        EXPECT_THAT(problems[0], ::testing::HasSubstr(c.expect));
        EXPECT_NE(fx.w->findObjectOfType<Camera>(), nullptr);
        EXPECT_EQ(fx.w->findWithTag("Player"), nullptr);
        fx.w.frames(2);
    }
}

// The registered scene builds the level number it was given, from the folder the
// environment names when it names one.
TEST(LevelScene, RegisteredSceneReadsTheNumberAndTheAssetFolder) {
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
        LevelSceneWorld fx;
        scenes::registerGameScenes(fx.w.world);
        GameStats::SetCurrentLevelOf(fx.w.world, 3);
        fx.w->loadSceneNow(scenes::kLevel);
        GameObject* level = nullptr;
        for (GameObject* r : fx.w->roots())
            if (r->name == "Level_003") level = r;
        ASSERT_NE(level, nullptr);
        auto* ground = level->child(LevelBuilder::Ground)->getComponent<levels::LevelProp>();
        ASSERT_NE(ground, nullptr);
        EXPECT_EQ(ground->theme, c.theme);
        EXPECT_NE(level->child(LevelBuilder::BarrierChild)->child(0), nullptr);  // level 3's barrier
    }
    unsetenv("BUSPARKING_ASSETS");
}

}  // namespace
}  // namespace bp::test
