// Loose cones, bollards and barriers asleep beside the lanes change nothing for a bus that
// never touches them: the autopilot's drive on the levels with the most of them is the
// same, to the bit, as with every prop static.
#include <gtest/gtest.h>

#include "core/Log.h"
#include "game/levels/LevelFile.h"
#include "tools/levelcheck/LevelDrive.h"

namespace {

class LoosePropsDrive : public ::testing::TestWithParam<int> {};

TEST_P(LoosePropsDrive, TheAutopilotsDriveIsExactlyTheSameAsWithStaticProps) {
    bp::Log::get().setEcho(false);
    const auto level =
        levels::readLevelFile(std::string(BP_LEVEL_DIR) + "/" + levels::levelFileName(GetParam()));
    ASSERT_TRUE(level);
    levelcheck::DriveOptions loose, fixed;
    fixed.looseProps = false;
    const auto a = levelcheck::drivePhysics(*level.level, loose);
    const auto b = levelcheck::drivePhysics(*level.level, fixed);
    EXPECT_TRUE(a.finished) << a.failure;
    EXPECT_EQ(a.touched, b.touched);
    EXPECT_EQ(a.seconds, b.seconds);
    EXPECT_EQ(a.distance, b.distance);
    EXPECT_EQ(a.directionChanges, b.directionChanges);
    EXPECT_EQ(a.minClearance, b.minClearance);
}

// The six levels with the most loose props (56 to 101 each), and level 3's barrier lesson.
INSTANTIATE_TEST_SUITE_P(Crowded, LoosePropsDrive, ::testing::Values(3, 22, 57, 58, 73, 78, 95),
                         [](const auto& p) { return "level_" + std::to_string(p.param); });

}  // namespace
