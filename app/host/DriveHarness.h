// Headless driving: a host with physics and scripted input, a flat lot, the bus, and
// playback of a timed control script through the same control state the on-screen
// controls fill. The drive tool logs it; the level verifier drives levels with it.
//
// Script (JSON): {"steps": [{"seconds": 3, "accelerate": true, "right": true}, ...]}
// Per step: "seconds" (> 0, required); "accelerate", "brake", "left", "right" (held
// for the step, default false); "direction" (+1 / -1), "control" (0 buttons, 1 wheel,
// 2 tilt), "wheelAngle" (degrees), "tilt" (g) keep their value until changed.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/host/Host.h"
#include "core/World.h"
#include "game/vehicle/BusFactory.h"
#include "game/vehicle/ControlState.h"

namespace bp {

class PhysicsWorld;
class ScriptedInput;
class VehicelController;

struct DriveStep {
    float seconds = 0.f;
    bool accelerate = false, brake = false, left = false, right = false;
    std::optional<int> direction, control;
    std::optional<float> wheelAngle, tilt;
};

struct DriveScript {
    std::vector<DriveStep> steps;
    float duration() const;
};

// Parses a script; on failure returns false with an error naming `sourceName` and the field.
bool parseDriveScript(std::string_view json, std::string_view sourceName, DriveScript& out,
                      std::string& error);
bool loadDriveScript(const std::string& path, DriveScript& out, std::string& error);

// One physics step as the log shows it.
struct DriveSample {
    long step = 0;
    double time = 0;        // game seconds
    float speed = 0;        // speed units
    int gear = 0;           // gear index
    float steerInput = 0;   // m_horizontalInput
    float steerAngle = 0;   // front wheels, degrees
    float motorTorque = 0;  // per rear wheel, N·m
    float brakeTorque = 0;  // per rear wheel, N·m
    Vec3 position{0.f};     // bus origin, world
    float yaw = 0;          // degrees, + clockwise from above
    bool accelerate = false, brake = false;
    int direction = 1;
};
std::string toJsonLine(const DriveSample& s);

class DriveHarness {
  public:
    struct Options {
        BusSpawn bus;
        bool flatLot = true;  // a ground plane at y = 0
    };
    DriveHarness();
    explicit DriveHarness(Options options);
    ~DriveHarness();
    DriveHarness(const DriveHarness&) = delete;
    DriveHarness& operator=(const DriveHarness&) = delete;

    World& world() { return host_.world(); }
    PhysicsWorld& physics() { return *host_.physics(); }
    ScriptedInput& input() { return host_.scripted(); }
    GameObject& busObject() { return *bus_.get(); }
    VehicelController& bus();
    ControlState& controls();

    // One frame holding exactly one physics step (0.02 s).
    void step();
    void run(float seconds);
    DriveSample sample() const;

    // Applies one script step to the controls (and tilt to the scripted input).
    void apply(const DriveStep& s);
    // Plays the script from now, calling onStep after every physics step.
    void play(const DriveScript& script, const std::function<void(const DriveSample&)>& onStep = {});

  private:
    host::Host host_;
    Ref<GameObject> bus_;
    long steps_ = 0;
};

}  // namespace bp
