/*
 * Turns a JSON control script into timed control states and plays them on a bus in a world that
 * has no renderer, sound or preference store. Parsing checks the whole script before it hands
 * anything out. Playback writes a step's values into the bus's control state, advances the host by
 * whole physics steps and passes a sample of the bus to the callback after each one. Single steps,
 * timed runs and playback share one host and one step counter, so they can be mixed and the
 * sample's step number keeps rising.
 */
#include "app/host/DriveHarness.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "game/vehicle/VehicelController.h"
#include "input/InputSystem.h"
#include "input/ScriptedInput.h"
#include "physics/Collider.h"
#include "physics/PhysicsWorld.h"
#include "physics/RigidBody.h"

namespace bp {

float DriveScript::duration() const {
    float t = 0;
    for (auto& s : steps) t += s.seconds;
    return t;
}

// `out` is assigned only after the last step has passed its checks, so a failed parse leaves the
// caller's script as it was.
bool parseDriveScript(std::string_view json, std::string_view sourceName, DriveScript& out,
                      std::string& error) {
    const std::string src(sourceName);
    // The last argument turns exceptions off: bad text gives a discarded value, which the next
    // test catches.
    nlohmann::json doc = nlohmann::json::parse(json, nullptr, false);
    if (doc.is_discarded()) {
        error = src + ": not valid JSON";
        return false;
    }
    if (!doc.is_object() || !doc.contains("steps") || !doc["steps"].is_array()) {
        error = src + ": field 'steps' must be an array";
        return false;
    }
    DriveScript script;
    size_t i = 0;
    for (const auto& js : doc["steps"]) {
        // The index counts from zero and moves on here, so an error in the second step is reported
        // as "steps[1]".
        const std::string where = src + ": steps[" + std::to_string(i++) + "]";
        if (!js.is_object()) {
            error = where + " must be an object";
            return false;
        }
        DriveStep s;
        // Like the readers below, this treats a missing key as success and leaves the default in
        // `dst`; only a present but unusable value fails.
        auto number = [&](const char* key, float& dst) {
            if (!js.contains(key)) return true;
            if (!js[key].is_number()) {
                error = where + "." + key + " must be a number";
                return false;
            }
            dst = js[key].get<float>();
            // A valid JSON number can be too large for a float: 1e300 becomes infinity in the
            // conversion and is refused here.
            if (!std::isfinite(dst)) {
                error = where + "." + key + " must be finite";
                return false;
            }
            return true;
        };
        auto flag = [&](const char* key, bool& dst) {
            if (!js.contains(key)) return true;
            if (!js[key].is_boolean()) {
                error = where + "." + key + " must be true or false";
                return false;
            }
            dst = js[key].get<bool>();
            return true;
        };
        // A number written as 1.0 is a float to the JSON library and is refused; 1 is accepted.
        auto integer = [&](const char* key, std::optional<int>& dst) {
            if (!js.contains(key)) return true;
            if (!js[key].is_number_integer()) {
                error = where + "." + key + " must be an integer";
                return false;
            }
            dst = js[key].get<int>();
            return true;
        };
        // A missing key must leave the optional empty, because apply() reads empty as "keep the
        // present value".
        auto optNumber = [&](const char* key, std::optional<float>& dst) {
            if (!js.contains(key)) return true;
            float v = 0;
            if (!number(key, v)) return false;
            dst = v;
            return true;
        };
        // number() accepts a missing key, so the one required field needs its own test.
        if (!js.contains("seconds")) {
            error = where + ".seconds is missing";
            return false;
        }
        // Evaluation stops at the first reader that fails, so `error` names that field and no
        // later one overwrites it.
        if (!number("seconds", s.seconds) || !flag("accelerate", s.accelerate) || !flag("brake", s.brake) ||
            !flag("left", s.left) || !flag("right", s.right) || !integer("direction", s.direction) ||
            !integer("control", s.control) || !optNumber("wheelAngle", s.wheelAngle) ||
            !optNumber("tilt", s.tilt))
            return false;
        if (s.seconds <= 0 || s.seconds > 3600) {
            error = where + ".seconds must be in (0, 3600]";
            return false;
        }
        // An absent direction passes; a present 0 does not.
        if (s.direction && *s.direction != 1 && *s.direction != -1) {
            error = where + ".direction must be 1 or -1";
            return false;
        }
        script.steps.push_back(s);
    }
    out = std::move(script);
    return true;
}

// The path doubles as the source name, so parse errors start with it.
bool loadDriveScript(const std::string& path, DriveScript& out, std::string& error) {
    std::ifstream f(path, std::ios::binary);
    if (!f) {
        error = path + ": cannot be read";
        return false;
    }
    std::stringstream ss;
    ss << f.rdbuf();
    return parseDriveScript(ss.str(), path, out, error);
}

// The text has no line break at its end; the caller adds one.
std::string toJsonLine(const DriveSample& s) {
    char buf[512];
    std::snprintf(
        buf, sizeof buf,
        "{\"step\":%ld,\"t\":%.2f,\"speed\":%.2f,\"gear\":%d,\"steerInput\":%.3f,\"steerAngle\":%.2f,"
        "\"motorTorque\":%.0f,\"brakeTorque\":%.0f,\"x\":%.3f,\"y\":%.3f,\"z\":%.3f,\"yaw\":%.2f,"
        "\"accelerate\":%s,\"brake\":%s,\"direction\":%d}",
        s.step, s.time, s.speed, s.gear, s.steerInput, s.steerAngle, s.motorTorque, s.brakeTorque,
        s.position.x, s.position.y, s.position.z, s.yaw, s.accelerate ? "true" : "false",
        s.brake ? "true" : "false", s.direction);
    return buf;
}

DriveHarness::DriveHarness() : DriveHarness(Options{}) {}

// Physics keeps its default of on, which stepping the bus relies on. The inner block ends the
// build scope before the constructor returns, so no frame is run inside it.
DriveHarness::DriveHarness(Options options)
    : host_({.renderer = host::Renderer::None,
             .audio = host::Audio::None,
             .store = host::Store::None,
             .ui = false}) {
    {
        World::BuildScope scope(host_.world());
        if (options.flatLot) {
            GameObject& ground = host_->createObject("Ground");
            ground.tag = "Ground";
            ColliderDesc plane;
            plane.shape = ColliderShape::Plane;
            ground.addComponent<Collider>(plane);
        }
        bus_ = &spawnBus(host_.world(), options.bus);
    }
}

DriveHarness::~DriveHarness() = default;

// Needs the bus object to be alive; only sample() handles a bus that is gone. controls() has the
// same precondition.
VehicelController& DriveHarness::bus() {
    return *bus_.get()->getComponent<VehicelController>();
}
ControlState& DriveHarness::controls() {
    return bus().controls;
}

void DriveHarness::step() {
    host_->frame(host_->time().fixedDeltaTime);
    ++steps_;
}

// Rounds to the nearest whole step. With 0.02 s steps, 1 second gives 50 steps, while 0.005 gives
// 0.25, which rounds to none.
void DriveHarness::run(float seconds) {
    const long n = std::lround(seconds / host_->time().fixedDeltaTime);
    for (long i = 0; i < n; ++i) step();
}

// Gives a default sample when the bus is gone. Both torques are read from one wheel and stay 0
// when that wheel is not set.
DriveSample DriveHarness::sample() const {
    DriveSample s;
    GameObject* bus = bus_.get();
    if (!bus) return s;
    auto* vc = bus->getComponent<VehicelController>();
    s.step = steps_;
    s.time = host_->time().fixedTime;
    s.speed = vc->CurrentSpeed;
    s.gear = vc->gearNumber;
    s.steerInput = vc->m_horizontalInput;
    s.steerAngle = vc->m_steeringAngle;
    if (WheelCollider* w = vc->WheelColl_BR.get()) {
        s.motorTorque = w->motorTorque;
        s.brakeTorque = w->brakeTorque;
    }
    s.position = bus->transform().position();
    Vec3 fwd = bus->transform().forward();
    // With x first, a bus facing +z has yaw 0 and one facing +x has yaw 90.
    s.yaw = std::atan2(fwd.x, fwd.z) * kRad2Deg;
    s.accelerate = vc->controls.Accelerate;
    s.brake = vc->controls.Brake;
    s.direction = vc->controls.Direction;
    return s;
}

// The four held flags are overwritten by each step, so leaving one out releases it. The optional
// values are written only when present.
void DriveHarness::apply(const DriveStep& s) {
    ControlState& c = controls();
    c.Accelerate = s.accelerate;
    c.Brake = s.brake;
    c.Left = s.left;
    c.Right = s.right;
    if (s.direction) c.Direction = *s.direction;
    if (s.control) c.AssignedControl = *s.control;
    if (s.wheelAngle) c.wheelAngle = *s.wheelAngle;
    if (s.tilt) host_.scripted().setTilt(Vec3(*s.tilt, -1.f, 0.f));
}

void DriveHarness::play(const DriveScript& script, const std::function<void(const DriveSample&)>& onStep) {
    const float dt = host_->time().fixedDeltaTime;
    for (const DriveStep& s : script.steps) {
        apply(s);
        // Each script step plays at least one physics step and is rounded on its own, so the time
        // played can differ from duration(). At 0.02 s, three steps of 0.001 s last 0.06 s, not
        // 0.003 s.
        const long n = std::max(1L, std::lround(s.seconds / dt));
        for (long i = 0; i < n; ++i) {
            step();
            if (onStep) onStep(sample());
        }
    }
}

}  // namespace bp
