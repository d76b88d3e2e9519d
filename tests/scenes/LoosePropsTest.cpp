// Cones, bollards and road barriers in a level in play are loose bodies: the bus knocks a
// cone over and pushes it along, the crash is handled once at the first touch, and the
// props it never touches stay exactly where the level put them, asleep; walls stay static.
#include <gtest/gtest.h>

#include "GamePlayFixture.h"
#include "game/levels/LevelBuilder.h"
#include "game/levels/LevelProp.h"
#include "game/levels/RoutePilot.h"
#include "physics/RigidBody.h"

namespace bp::test {
namespace {

using levels::LevelBuilder;

struct Pose {
    Vec3 at;
    Quat turn;
};

Pose poseOf(const GameObject& o) {
    return {o.transform().position(), o.transform().rotation()};
}

std::vector<GameObject*> obstaclesOf(LevelManager& lm) {
    std::vector<GameObject*> out;
    GameObject* group = lm.currentobj->child(LevelBuilder::Obstacles);
    for (size_t i = 0; i < group->childCount(); ++i) out.push_back(group->child(i));
    return out;
}

TEST(LooseProps, TheBusKnocksAConeOverAndTheCrashComesOnce) {
    GamePlayWorld fx(std::nullopt, BP_SCENE_FIXTURES "/loose");
    ASSERT_TRUE(fx.play(10, 2) && fx.lm()->levelLoaded());
    const auto obstacles = obstaclesOf(*fx.lm());
    ASSERT_EQ(obstacles.size(), 5u);
    GameObject& cone = *obstacles[0];
    GameObject& wall = *obstacles[4];
    for (size_t i = 0; i < 4; ++i) {
        auto* body = obstacles[i]->getComponent<RigidBody>();
        ASSERT_NE(body, nullptr) << obstacles[i]->name;
        EXPECT_TRUE(body->asleep()) << obstacles[i]->name;
        EXPECT_LT(body->mass(), 100.f);
    }
    EXPECT_EQ(wall.getComponent<RigidBody>(), nullptr);
    std::vector<Pose> untouched;
    for (size_t i = 1; i < 5; ++i) untouched.push_back(poseOf(*obstacles[i]));
    const Vec3 coneAt = cone.transform().position();

    fx.script.pressKey(Key::Up);
    for (int f = 0; f < 900 && !fx.bus()->isoneTime; ++f) fx.w.frames(1);
    ASSERT_TRUE(fx.bus()->isoneTime) << "the bus never reached the cone";
    EXPECT_EQ(fx.prefs.getInt("FailedLevel", 0), 1);
    // The bus keeps pushing for a second (the level moves on 1.2 s after the crash).
    fx.w.step(1.f);
    ASSERT_EQ(fx.current(), 10);
    EXPECT_EQ(fx.prefs.getInt("FailedLevel", 0), 1) << "handled once, however often they touch";
    EXPECT_EQ(fx.save().FailedLvl, std::vector<int>{10});

    EXPECT_GT(glm::length(cone.transform().position() - coneAt), 0.5f) << "pushed along";
    const Vec3 up = cone.transform().rotation() * Vec3(0, 1, 0);
    EXPECT_LT(up.y, std::cos(glm::radians(45.f))) << "tipped over";
    for (size_t i = 1; i < 5; ++i) {
        const Pose now = poseOf(*obstacles[i]);
        EXPECT_EQ(now.at, untouched[i - 1].at) << obstacles[i]->name;
        EXPECT_EQ(now.turn, untouched[i - 1].turn) << obstacles[i]->name;
    }
}

// The level with the most loose props (a hundred cones, bollards and barriers lining the
// lanes): the autopilot drives past all of them to the bay, and none creeps.
TEST(LooseProps, UntouchedPropsStayPutAlongTheAutopilotsDrive) {
    GamePlayWorld fx;
    ASSERT_TRUE(fx.play(58, 2) && fx.lm()->levelLoaded());
    std::vector<std::pair<GameObject*, Pose>> loose;
    for (GameObject* o : obstaclesOf(*fx.lm()))
        if (o->getComponent<RigidBody>()) loose.emplace_back(o, poseOf(*o));
    ASSERT_GT(loose.size(), 90u);
    fx.bus()->gameObject().addComponent<levels::RoutePilot>().drive(*fx.lm()->levelData());
    for (int f = 0; f < 60 * 120 && !fx.bus()->isEnd && !fx.bus()->isoneTime; ++f) fx.w.frames(1);
    ASSERT_TRUE(fx.bus()->isEnd) << "the autopilot did not park";
    ASSERT_FALSE(fx.bus()->isoneTime);
    fx.w.step(1.f);  // the completion panel comes up; the props have had time to settle
    int asleep = 0;
    for (auto& [o, was] : loose) {
        const Pose now = poseOf(*o);
        EXPECT_LT(glm::length(now.at - was.at), 1e-3f) << o->name;
        EXPECT_GT(std::abs(glm::dot(now.turn, was.turn)), std::cos(glm::radians(0.1f))) << o->name;
        asleep += o->getComponent<RigidBody>()->asleep();
    }
    EXPECT_GT(asleep, int(loose.size()) * 9 / 10) << "most were never woken at all";
}

}  // namespace
}  // namespace bp::test
