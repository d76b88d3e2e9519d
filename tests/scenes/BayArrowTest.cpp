// The guide to the bay in the GamePlay scene: shown over the bus and pointing at the bay
// while the bay is out of the camera's sight, gone while it is in sight.
#include <gtest/gtest.h>

#include "GamePlayFixture.h"
#include "game/levels/BayArrow.h"
#include "game/levels/LevelBuilder.h"
#include "render/MeshRenderer.h"

namespace bp::test {
namespace {

struct ArrowCase {
    int level;
    bool bayInSight;  // from the follow camera at the start
};

class BayArrowCase : public ::testing::TestWithParam<ArrowCase> {};

TEST_P(BayArrowCase, PointsToTheBayOnlyWhileItIsOutOfSight) {
    const ArrowCase c = GetParam();
    GamePlayWorld fx;
    ASSERT_TRUE(fx.play(c.level, 60) && fx.lm()->levelLoaded());
    auto* arrow = fx.w->findObjectOfType<levels::BayArrow>();
    ASSERT_NE(arrow, nullptr);
    EXPECT_EQ(arrow->bayInSight(), c.bayInSight);
    auto* mesh = arrow->gameObject().getComponent<MeshRenderer>();
    ASSERT_NE(mesh, nullptr);
    if (c.bayInSight) {
        EXPECT_FALSE(mesh->enabled());
        EXPECT_EQ(arrow->shown(), 0.f);
        return;
    }
    EXPECT_TRUE(mesh->enabled());
    EXPECT_GT(arrow->shown(), 0.9f);
    // Over the bus, its point along the flat way to the bay.
    const Vec3 bus = fx.bus()->transform().position();
    const Vec3 at = arrow->transform().position();
    EXPECT_NEAR(at.x, bus.x, 0.5f);
    EXPECT_NEAR(at.z, bus.z, 0.5f);
    EXPECT_GT(at.y, bus.y + 3.5f);
    GameObject* bay = fx.lm()->currentobj->child(levels::LevelBuilder::Finish)->findChild("Bay");
    Vec3 way = bay->transform().position() - bus;
    Vec3 fwd = arrow->transform().forward();
    way.y = fwd.y = 0.f;
    EXPECT_GT(glm::dot(glm::normalize(way), glm::normalize(fwd)), 0.97f);
}

// Level 0 runs straight into its bay; 100 starts with the bay off to one side.
INSTANTIATE_TEST_SUITE_P(Starts, BayArrowCase, ::testing::Values(ArrowCase{0, true}, ArrowCase{100, false}),
                         [](const auto& p) { return "level_" + std::to_string(p.param.level); });

}  // namespace
}  // namespace bp::test
