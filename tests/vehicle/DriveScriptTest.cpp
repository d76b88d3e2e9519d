// Control scripts for the drive harness: bad scripts are refused with the file and
// field named; the committed sample drives like a bus.
#include <gtest/gtest.h>

#include "app/host/DriveHarness.h"
#include "game/vehicle/VehicelController.h"

namespace bp {
namespace {

// Each case pairs one malformed script with the exact message expected, so the wording, the file
// prefix and the index of the failing step are all pinned.
TEST(DriveScript, BadScriptsNameTheFileAndField) {
    struct Case {
        const char* json;
        const char* expected;
    } cases[] = {
        {"{", "lot.json: not valid JSON"},
        {R"({"step": []})", "lot.json: field 'steps' must be an array"},
        {R"({"steps": [3]})", "lot.json: steps[0] must be an object"},
        {R"({"steps": [{"accelerate": true}]})", "lot.json: steps[0].seconds is missing"},
        {R"({"steps": [{"seconds": 1}, {"seconds": "2"}]})", "lot.json: steps[1].seconds must be a number"},
        {R"({"steps": [{"seconds": 0}]})", "lot.json: steps[0].seconds must be in (0, 3600]"},
        {R"({"steps": [{"seconds": 1, "brake": 1}]})", "lot.json: steps[0].brake must be true or false"},
        {R"({"steps": [{"seconds": 1, "direction": 0}]})", "lot.json: steps[0].direction must be 1 or -1"},
        {R"({"steps": [{"seconds": 1, "control": 1.5}]})", "lot.json: steps[0].control must be an integer"},
    };
    for (auto& c : cases) {
        DriveScript s;
        // Two steps serve as a marker count. A parser that filled s as it read would leave one
        // step behind in the case whose first step is valid and second is not.
        s.steps.resize(2);
        std::string error;
        EXPECT_FALSE(parseDriveScript(c.json, "lot.json", s, error)) << c.json;
        EXPECT_EQ(error, c.expected);
        EXPECT_EQ(s.steps.size(), 2u) << "a refused script leaves the old one alone";
    }
    std::string error;
    DriveScript s;
    EXPECT_FALSE(loadDriveScript("/nonexistent/route.json", s, error));
    EXPECT_EQ(error, "/nonexistent/route.json: cannot be read");
}

TEST(DriveScript, SampleDriveReadsLikeABus) {
    DriveScript script;
    std::string error;
    ASSERT_TRUE(loadDriveScript(BP_SOURCE_DIR "/tools/drive/forward_turn_reverse_stop.json", script, error))
        << error;
    DriveHarness h;
    // The yaw limits start far outside any real angle, so the first sample replaces both.
    float top = 0, minYaw = 1e9f, maxYaw = -1e9f;
    bool reversed = false;
    DriveSample last;
    h.play(script, [&](const DriveSample& s) {
        top = std::max(top, s.speed);
        minYaw = std::min(minYaw, s.yaw);
        maxYaw = std::max(maxYaw, s.yaw);
        // Both conditions must hold in the same sample: selecting reverse without backward torque
        // on the wheels does not count.
        if (s.direction == -1 && s.motorTorque < 0) reversed = true;
        // Overwritten on each sample, so after play it holds the final state for the checks on
        // stopping and height.
        last = s;
    });
    EXPECT_GT(top, 30.f);
    // The motor is cut only once the speed is over the limit, hence the margin of 5 for overshoot.
    EXPECT_LE(top, float(h.bus().MaxSpeed) + 5.f) << "the speed limit holds";
    EXPECT_GT(maxYaw - minYaw, 45.f) << "the turn turned";
    EXPECT_TRUE(reversed);
    EXPECT_LT(last.speed, 0.1f) << "ends stopped";
    EXPECT_NEAR(last.position.y, 0.f, 0.05f) << "on its wheels";
}

}  // namespace
}  // namespace bp
