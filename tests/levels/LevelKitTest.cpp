// The level tools' geometry and autopilot: the gap between footprints that every
// clearance figure rests on, and the autopilot driving small made-up levels forwards,
// in reverse and into an obstacle on the ideal bus.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "game/levels/Footprint.h"
#include "game/levels/LevelFile.h"
#include "tools/levelgen/KinematicDrive.h"
#include "tools/levelgen/PathBuilder.h"

using namespace levelkit;

TEST(Footprint, GapTable) {
    struct Case {
        const char* what;
        Footprint a, b;
        double gap;  // expected; negative only as "overlapping"
    } cases[] = {
        {"side by side", {0, 0, 1, 2, 0}, {3, 0, 1, 2, 0}, 1.0},
        {"end to end", {0, 0, 1, 2, 0}, {0, 5, 1, 1, 0}, 2.0},
        {"corner to corner", {0, 0, 1, 1, 0}, {3, 3, 1, 1, 0}, std::sqrt(2.0)},
        {"turned a quarter", {0, 0, 1, 3, 90}, {0, 2.5, 1, 1, 0}, 0.5},
        {"turned 45, corner first", {0, 0, 1, 1, 45}, {0, 3, 1, 1, 45}, 3 - 2 * std::sqrt(2.0)},
        {"circle beside a box", {0, 0, 1, 2, 0}, {2.5, 0, 0.5, 0.5, 0, true}, 1.0},
        {"circle off a corner", {0, 0, 1, 1, 0}, {4, 5, 1, 1, 0, true}, 4.0},
        {"two circles", {0, 0, 1, 1, 0, true}, {5, 0, 2, 2, 0, true}, 2.0},
        {"overlapping boxes", {0, 0, 1, 2, 0}, {1.5, 0, 1, 2, 0}, -1},
        {"box inside a box", {0, 0, 3, 3, 10}, {0.5, 0.5, 0.5, 0.5, 0}, -1},
        {"circle inside a box", {0, 0, 3, 3, 0}, {0, 0, 0.5, 0.5, 0, true}, -1},
    };
    for (const Case& c : cases) {
        double g = gap(c.a, c.b);
        if (c.gap < 0) {
            EXPECT_LT(g, 0) << c.what;
            EXPECT_TRUE(overlaps(c.a, c.b)) << c.what;
        } else {
            EXPECT_NEAR(g, c.gap, 1e-9) << c.what;
            EXPECT_NEAR(gap(c.b, c.a), c.gap, 1e-9) << c.what << " (swapped)";
            EXPECT_FALSE(overlaps(c.a, c.b)) << c.what;
        }
    }
}

namespace {

const BusShape kBus;  // 12 m x 2.5 m, rear axle 3 m behind the middle

// A lot with the bus at the origin facing `yaw`, a route built by `shape`, and a finish
// volume at the far end of the bus's last pose.
levels::LevelData lot(double yaw, const std::function<void(PathBuilder&)>& shape, bool reverseStart) {
    levels::LevelData l;
    l.start.yaw = static_cast<float>(yaw);
    l.isreveseCheck = reverseStart;
    Vec2d rear = kBus.rearAxleOf(0, 0, yaw);
    PathBuilder p(rear.x, rear.z, yaw);
    shape(p);
    l.route = p.waypoints(1.5);
    const PathPose& end = p.last();
    // The finish overlaps the end of the bus that leads in the last run.
    double lead = end.direction > 0 ? 5.6 : -5.6;
    Vec2d c = kBus.centre(end.x, end.z, end.yaw);
    double s = std::sin(end.yaw * 3.14159265358979 / 180), co = std::cos(end.yaw * 3.14159265358979 / 180);
    l.finish.pose.position = {static_cast<float>(c.x + s * lead), 0, static_cast<float>(c.z + co * lead)};
    l.finish.pose.yaw = static_cast<float>(end.yaw);
    l.finish.size = {3, 3, 1.2f};
    return l;
}

}  // namespace

TEST(KinematicDrive, FollowsTurnsAndReversesIntoTheFinish) {
    struct Case {
        const char* what;
        levels::LevelData level;
        int directionChanges;
    } cases[] = {
        {"straight ahead",
         lot(
             0, [](PathBuilder& p) { p.straight(30, 1, 3); }, false),
         0},
        {"right then left",
         lot(
             0, [](PathBuilder& p) { p.straight(5, 1, 3).arc(90, 15, 1, 2).arc(-45, 15, 1, 2); }, false),
         0},
        {"reverse start",
         lot(
             180, [](PathBuilder& p) { p.straight(20, -1, 1.5); }, true),
         0},
        {"reverse out, turn and drive on",
         lot(
             0, [](PathBuilder& p) { p.straight(6, -1, 1.4).arc(90, 13, -1, 1.4).straight(15, 1, 3); }, true),
         1},
        {"past the bay and back in",
         lot(
             30, [](PathBuilder& p) { p.straight(15, 1, 3).arc(-90, 13, -1, 1.3).straight(5, -1, 1.2); },
             false),
         1},
    };
    for (auto& c : cases) {
        DriveFigures f = driveKinematic(c.level, kBus);
        EXPECT_TRUE(f.finished) << c.what << ": " << f.failure;
        EXPECT_EQ(f.directionChanges, c.directionChanges) << c.what;
        double route = 0;
        for (size_t i = 1; i < c.level.route.size(); ++i)
            route += std::hypot(c.level.route[i].x - c.level.route[i - 1].x,
                                c.level.route[i].z - c.level.route[i - 1].z);
        EXPECT_NEAR(f.distance, route, 1.5) << c.what;
    }
}

TEST(KinematicDrive, MeasuresTheClosestApproachAndStopsAtATouch) {
    auto straight = [](PathBuilder& p) { p.straight(30, 1, 3); };
    // A cone whose edge is 0.8 m beside the bus's right flank along the whole lane.
    levels::LevelData beside = lot(0, straight, false);
    levels::Obstacle cone;
    cone.shape = levels::Shape::Cone;
    cone.size = levels::defaultSize(levels::Shape::Cone);
    cone.pose.position = {static_cast<float>(1.25 + 0.8 + 0.25), 0, 15};
    beside.obstacles.push_back(cone);
    DriveFigures f = driveKinematic(beside, kBus);
    EXPECT_TRUE(f.finished) << f.failure;
    EXPECT_NEAR(f.minClearance, 0.8, 0.02);

    levels::LevelData blocked = beside;
    blocked.obstacles[0].pose.position.x = 0.5;  // in the bus's way
    f = driveKinematic(blocked, kBus);
    EXPECT_TRUE(f.touched);
    EXPECT_FALSE(f.finished);
    EXPECT_EQ(f.touchedObstacle, 0);
}

// What every committed level must be, whoever made it: the block's theme, a start that
// agrees with the route's first gear, a clear start, a finish the bus fits, and the
// tutorial prompts only where the lessons are.
TEST(CommittedLevels, KeepTheRulesOfTheirBlockAndLesson) {
    const levels::Theme themes[3] = {levels::Theme::CityDay, levels::Theme::BusinessEvening,
                                     levels::Theme::PortNight};
    BusShape bus;
    bus.rearAxle = 2.7;
    int reverseStarts[3] = {0, 0, 0};
    for (int n = 0; n < levels::kLevelCount; ++n) {
        auto r = levels::readLevelFile(std::string(BP_LEVEL_DIR) + "/" + levels::levelFileName(n));
        ASSERT_TRUE(r) << r.error.text();
        const levels::LevelData& l = *r.level;
        EXPECT_EQ(l.theme, themes[n / 40]) << n;
        EXPECT_EQ(l.isreveseCheck, l.route.front().direction < 0)
            << n << ": the first gear must match the start";
        reverseStarts[n / 40] += l.isreveseCheck;

        Vec2d rear = bus.rearAxleOf(l.start.position.x, l.start.position.z, l.start.yaw);
        Footprint start = bus.footprint(rear.x, rear.z, l.start.yaw);
        for (const auto& o : standingObstacles(l))
            EXPECT_GT(gap(start, footprintOf(o)), 0.3) << n << ": an obstacle crowds the start";
        // The follow camera opens the level about 15 m behind the bus: nothing may stand there.
        const double kDeg = 3.14159265358979 / 180;
        const double fx = std::sin(l.start.yaw * kDeg), fz = std::cos(l.start.yaw * kDeg);
        const Footprint camera{
            l.start.position.x - fx * 12, l.start.position.z - fz * 12, 5, 13, l.start.yaw, false};
        for (const auto& d : l.decorations) {
            if (d.kind == "bay_line") continue;
            const Footprint f{d.pose.position.x,
                              d.pose.position.z,
                              std::max(1.5, d.size.x / 2.0),
                              std::max(1.5, d.size.z / 2.0),
                              d.pose.yaw,
                              false};
            EXPECT_GT(gap(camera, f), 0.5)
                << n << ": a " << d.kind << " stands where the camera opens the level";
        }
        EXPECT_GE(l.finish.size.x, bus.width) << n;
        EXPECT_NEAR(std::hypot(l.route.front().x - rear.x, l.route.front().z - rear.z), 0, 0.5) << n;

        int steer = 0, brake = 0;
        for (const auto& t : l.triggers) (t.tag == "SteerTrigger" ? steer : brake)++;
        EXPECT_EQ(steer, n == 2 ? 1 : 0) << n;
        EXPECT_EQ(brake, n == 3 ? 1 : 0) << n;
        EXPECT_EQ(l.hasBarrier, n == 3) << n;
        EXPECT_EQ(!l.afterBrake.empty(), n == 3) << n;
    }
    EXPECT_TRUE(reverseStarts[0] >= 2 && reverseStarts[1] >= 2 && reverseStarts[2] >= 2);
}
