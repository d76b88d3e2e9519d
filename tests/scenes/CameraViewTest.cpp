// What the player sees of the bus while the autopilot drives every level from its start
// to its bay: at each sampled moment no drawn scenery (a wall, a building, a container,
// the bay's sign) stands between the camera and the bus's roof.
#include <gtest/gtest.h>

#include "GamePlayFixture.h"
#include "camera/MeshRaycast.h"
#include "game/levels/RoutePilot.h"

namespace bp::test {
namespace {

// The bus's roof line, front, middle and back (bus space, metres).
const Vec3 kRoof[] = {{0.f, 3.f, 5.f}, {0.f, 3.f, 0.f}, {0.f, 3.f, -5.f}};

// Twenty levels a case, so CTest can run the six side by side.
class CameraView : public ::testing::TestWithParam<int> {};

TEST_P(CameraView, NoSceneryBetweenTheCameraAndTheBusAlongTheAutopilotsDrive) {
    GamePlayWorld fx;
    fx.w.frameDelta = 1.f / 30.f;  // the drive in half the frames; physics keeps its fixed step
    int samples = 0;
    const int first = GetParam() * 20;
    for (int level = first; level < first + 20; ++level) {
        ASSERT_TRUE(fx.play(level, 2) && fx.lm()->levelLoaded()) << "level " << level;
        GameObject& bus = fx.bus()->gameObject();
        GameObject* cam = fx.w->find("Main Camera");
        ASSERT_NE(cam, nullptr);
        bus.addComponent<levels::RoutePilot>().drive(*fx.lm()->levelData());
        MeshRayFilter filter;
        filter.ignoreRoot = &bus;
        filter.ignoreAlso = fx.w->find("BayArrow");  // the guide hovering over the bus is no scenery
        int blocked = 0;
        std::string where;
        MeshRayScene scene;
        // Sampled twice a second for up to 40 s, until the level ends.
        for (int t = 0; t < 80 && fx.scene() == scenes::kGamePlay && fx.lm() && fx.bus(); ++t) {
            fx.w.frames(15);
            if (!fx.bus() || !fx.bus()->gameObject().activeInHierarchy()) break;
            const Vec3 eye = cam->transform().position();
            scene.gather(fx.w.world, filter);
            for (Vec3 p : kRoof) {
                MeshRayHit hit;
                const Vec3 at = bus.transform().transformPoint(p);
                ++samples;
                if (scene.raycast(eye, at, hit)) {
                    if (!blocked++) where = hit.object ? hit.object->name : "?";
                }
            }
        }
        EXPECT_EQ(blocked, 0) << "level " << level << ": the view of the bus was blocked by " << where;
    }
    EXPECT_GT(samples, 20 * 3 * 10);
}

INSTANTIATE_TEST_SUITE_P(Levels, CameraView, ::testing::Range(0, 6),
                         [](const auto& p) { return "from_" + std::to_string(p.param * 20); });

}  // namespace
}  // namespace bp::test
