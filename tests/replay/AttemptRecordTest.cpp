// The replay file: what goes in comes out bit for bit, the controls stay compact, and
// every kind of bad file gives one error naming what is wrong.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "game/replay/AttemptRecord.h"

namespace {

using replay::AttemptRecord;
using replay::StepControls;

// Two seconds of driving the way players do: a held pedal, a turn of the steering
// wheel, a tilt, a change of control type and direction, the barrier opening.
AttemptRecord sampleRecord() {
    AttemptRecord r;
    r.level = 3;
    r.levelHash = 0x0123456789abcdefull;
    r.tuningDigest = 0xfedcba9876543210ull;
    r.buildId = "busparking test";
    r.steeringSensitivity = 1.25f;
    r.outcome = replay::Outcome::Parked;
    r.stars = 2;
    // The ranges overlap on purpose, so several controls change at different steps. At i = 50, for
    // instance, the pedal is down, the control type is 1 and the held wheel stands at -0.37 * 10 =
    // -3.7, while tilt is still 0.
    for (int i = 0; i < 120; ++i) {
        StepControls s;
        s.accelerate = i >= 5 && i < 60;
        s.brake = i >= 100;
        s.left = i % 17 == 3;
        s.reverse = i >= 70;
        s.controlType = i < 40 ? 0 : i < 80 ? 1 : 2;
        s.wheelHeld = i >= 40 && i < 80;
        s.wheelAngle = s.wheelHeld ? -0.37f * float(i - 40) : 0.f;
        s.tilt = i >= 80 ? 0.01f * float(i - 80) : 0.f;
        s.barrierRaised = i >= 90;
        r.steps.push_back(s);
    }
    // One hash goes with every 50 steps begun, so 120 steps need three. A different count is
    // refused by decodeAttempt, as the "hashes missing" case below shows.
    r.poseHashes = {1, 2, 3};
    r.finalPose = {{1.5f, 0.25f, -30.125f}, {0.9f, 0.f, 0.43589f, 0.f}};
    return r;
}

TEST(AttemptRecord, RoundTripKeepsEveryField) {
    const AttemptRecord r = sampleRecord();
    const std::string bytes = replay::encodeAttempt(r);
    replay::DecodeResult d = replay::decodeAttempt(bytes, "sample");
    ASSERT_TRUE(d) << d.error;
    EXPECT_EQ(d.version, replay::kFormatVersion);
    EXPECT_EQ(*d.record, r);
    // Floats by their bits: -0.0 and the smallest steps survive.
    AttemptRecord odd = r;
    // Negative zero compares equal to zero, so comparing values would not notice a lost sign. That
    // is why signbit is used on this step after decoding.
    odd.steps[7].wheelAngle = -0.f;
    odd.steps[8].tilt = std::numeric_limits<float>::denorm_min();
    d = replay::decodeAttempt(replay::encodeAttempt(odd), "odd");
    ASSERT_TRUE(d) << d.error;
    EXPECT_TRUE(std::signbit(d.record->steps[7].wheelAngle));
    EXPECT_EQ(d.record->steps[8].tilt, std::numeric_limits<float>::denorm_min());
}

TEST(AttemptRecord, HeldControlsCostBytesNotSteps) {
    AttemptRecord r = sampleRecord();
    r.steps.assign(30'000, StepControls{.accelerate = true});  // ten minutes on the pedal
    // 30,000 steps at 50 to a hash make exactly 600 hashes, the number the decoder expects for
    // this length.
    r.poseHashes.assign(600, 7);
    const std::string bytes = replay::encodeAttempt(r);
    // The hashes alone take 600 * 8 = 4,800 bytes, which leaves 200 for the header, the other
    // fields and all the controls. Even one byte per step would need 30,000, so runs of equal
    // controls have to be stored together.
    EXPECT_LT(bytes.size(), 600 * 8 + 200u) << "the controls should take a few bytes, the hashes the rest";
    replay::DecodeResult d = replay::decodeAttempt(bytes, "held");
    ASSERT_TRUE(d) << d.error;
    EXPECT_EQ(d.record->steps.size(), 30'000u);
}

// Overwrites the version in an encoded file: bytes 8 and 9, low byte first, so version 2 is stored
// as 2, 0. Nothing else is updated, the checksum included, so the version cases also show that a
// wrong version is reported as such and not as damage.
std::string withVersion(std::string bytes, int version) {
    bytes[8] = char(version & 0xff);
    bytes[9] = char(version >> 8);
    return bytes;
}

TEST(AttemptRecord, BadFilesGiveOneClearError) {
    const std::string good = replay::encodeAttempt(sampleRecord());
    // Changes the record before encoding, so the file gets a checksum that fits its bad value.
    // Patching the bytes instead would stop at the checksum and the field's own check would not be
    // reached. This relies on encodeAttempt writing bad values without complaint.
    auto re = [](auto change) {
        AttemptRecord r = sampleRecord();
        change(r);
        return replay::encodeAttempt(r);
    };
    std::string flipped = good;
    // Flips a single bit in the middle and keeps the length, so the length checks pass and the
    // checksum has to catch it.
    flipped[good.size() / 2] ^= 0x10;
    // Each case breaks one thing, so that the expected message is the one that comes up. "No
    // steps" clears the hashes too, as leftover hashes would be a second fault, and "header cut"
    // keeps 11 bytes so that the start is still recognised as a replay file.
    const struct Case {
        const char* name;
        std::string bytes;
        const char* says;
    } cases[] = {
        {"empty", "", "is not a replay file"},
        {"another kind of file", "{\"level\": 3}", "is not a replay file"},
        {"header cut", good.substr(0, 11), "header is incomplete"},
        {"payload cut", good.substr(0, good.size() - 9), "is truncated"},
        {"bytes after the end", good + "xx", "bytes after its end"},
        {"one bit flipped", flipped, "checksum does not match"},
        {"older version", withVersion(good, 0), "version 0, older"},
        {"newer version", withVersion(good, 2), "version 2, newer"},
        {"level out of range", re([](AttemptRecord& r) { r.level = 120; }),
         "level 120 is not a level number"},
        {"too many stars", re([](AttemptRecord& r) { r.stars = 4; }), "stars 4 is out of range"},
        {"no steps", re([](AttemptRecord& r) { r.steps.clear(), r.poseHashes.clear(); }), "step count 0"},
        {"hashes missing", re([](AttemptRecord& r) { r.poseHashes.pop_back(); }),
         "2 pose hashes for 120 steps"},
        {"not a number", re([](AttemptRecord& r) { r.steps[4].tilt = std::nanf(""); }),
         "tilt is not a finite"},
        {"sensitivity out of range", re([](AttemptRecord& r) { r.steeringSensitivity = 0.f; }),
         "steering sensitivity is out of range"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const replay::DecodeResult d = replay::decodeAttempt(c.bytes, "attempt.bpr");
        EXPECT_FALSE(d);
        // The name given to decodeAttempt has to appear in the message, so the reader can tell
        // which file is meant.
        EXPECT_NE(d.error.find("replay attempt.bpr: "), std::string::npos) << d.error;
        EXPECT_NE(d.error.find(c.says), std::string::npos) << d.error;
        EXPECT_EQ(d.error.find('\n'), std::string::npos) << "one line: " << d.error;
    }
}

TEST(AttemptRecord, EveryTruncationIsRefused) {
    const std::string good = replay::encodeAttempt(sampleRecord());
    // Starts at the empty string and stops one byte short of the whole file, the only length that
    // should decode.
    for (size_t n = 0; n < good.size(); ++n)
        EXPECT_FALSE(replay::decodeAttempt(good.substr(0, n), "cut")) << "cut at " << n;
}

TEST(AttemptRecord, BetterAttemptOrdersParkedThenStarsThenTime) {
    AttemptRecord parked2 = sampleRecord(), parked3 = sampleRecord(), crashed = sampleRecord();
    parked3.stars = 3;
    crashed.outcome = replay::Outcome::Crashed;
    // More stars than parked2, which has two, so the checks below show that parking outranks
    // stars.
    crashed.stars = 3;
    AttemptRecord quicker = parked2;
    // Half the steps with the same outcome and stars, so only the time is left to decide. The
    // three hashes no longer fit 60 steps, which does not matter here because this record is
    // compared and not encoded.
    quicker.steps.resize(60);
    EXPECT_TRUE(replay::betterAttempt(parked2, crashed));
    EXPECT_FALSE(replay::betterAttempt(crashed, parked2));
    EXPECT_TRUE(replay::betterAttempt(parked3, parked2));
    EXPECT_TRUE(replay::betterAttempt(quicker, parked2));
    EXPECT_FALSE(replay::betterAttempt(parked2, parked2)) << "a tie keeps the one already kept";
}

}  // namespace
