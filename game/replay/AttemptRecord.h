// One attempt at a level as plain data: the controls the bus drove by at every physics
// step, what the attempt was recorded against (level, level file, bus tuning, build),
// a pose hash every second and the final pose, and the codec of its file. The codec
// validates every byte where a file enters; docs/replays.md describes the format.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace replay {

inline constexpr int kFormatVersion = 1;
inline constexpr std::string_view kMagic = "BPREPLAY";
// Physics steps between two pose hashes: one second at the 0.02 s step.
inline constexpr int kStepsPerPoseHash = 50;
// Bounds checked before anything is decoded.
inline constexpr size_t kMaxFileBytes = 16u << 20;
inline constexpr uint32_t kMaxSteps = 2'000'000;  // over eleven hours of driving
inline constexpr size_t kMaxBuildIdBytes = 200;

// The controls of one step, as the bus read them.
struct StepControls {
    bool accelerate = false;
    bool brake = false;
    bool left = false;
    bool right = false;
    bool reverse = false;        // Direction -1
    bool wheelHeld = false;      // the on-screen steering wheel is held
    bool barrierRaised = false;  // the level's barrier has been told to open (level 3's lesson)
    int controlType = 0;         // 0 buttons, 1 steering wheel, other values tilt
    float wheelAngle = 0.f;      // steering wheel, degrees, + clockwise
    float tilt = 0.f;            // x of the device acceleration, g
    bool operator==(const StepControls&) const = default;
};

enum class Outcome : uint8_t { Unfinished = 0, Parked = 1, Crashed = 2 };

// Position (metres) and rotation (w, x, y, z) of the bus.
struct Pose {
    std::array<float, 3> position{};
    std::array<float, 4> rotation{1.f, 0.f, 0.f, 0.f};
    bool operator==(const Pose&) const = default;
};

struct AttemptRecord {
    int level = 0;              // 0..119
    uint64_t levelHash = 0;     // of the level file's bytes
    uint64_t tuningDigest = 0;  // of the bus's tuning as it started
    std::string buildId;        // the build that recorded it (informative)
    float steeringSensitivity = 1.f;
    Outcome outcome = Outcome::Unfinished;
    int stars = 0;  // of a parked attempt, 0..3
    std::vector<StepControls> steps;
    // One per kStepsPerPoseHash steps, taken as step 0, 50, 100, ... began.
    std::vector<uint64_t> poseHashes;
    Pose finalPose;  // as the last step began
    bool operator==(const AttemptRecord&) const = default;

    // Seconds of driving the record covers.
    double seconds() const { return double(steps.size()) * 0.02; }
};

// 64-bit FNV-1a, the digest of every hash in the file.
class Digest {
  public:
    Digest& bytes(const void* data, size_t n);
    Digest& f(float v);  // by bit pattern
    Digest& i(int64_t v);
    uint64_t value() const { return h_; }

  private:
    uint64_t h_ = 0xcbf29ce484222325ull;
};

uint64_t hashBytes(std::string_view bytes);

// The file's bytes.
std::string encodeAttempt(const AttemptRecord& record);

struct DecodeResult {
    std::optional<AttemptRecord> record;
    std::string error;  // one line naming `name` and what is wrong, when record is empty
    int version = 0;    // the file's format version, once its header was read
    explicit operator bool() const { return record.has_value(); }
};
DecodeResult decodeAttempt(std::string_view bytes, std::string_view name);

// Reads and decodes a file (size checked before reading).
DecodeResult readAttemptFile(const std::string& path);

// Better attempt for "the best of a level": a parked one beats any other, then more
// stars, then fewer steps.
bool betterAttempt(const AttemptRecord& a, const AttemptRecord& b);

// The build that is running, as recorded in new files.
std::string_view buildId();

}  // namespace replay
