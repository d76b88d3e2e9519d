#include "tools/levelcheck/LevelDrive.h"

#include <algorithm>
#include <cmath>

#include "app/host/DriveHarness.h"
#include "core/Animator.h"
#include "game/levels/BarrierArm.h"
#include "game/levels/LevelBuilder.h"
#include "game/levels/RouteFollower.h"
#include "game/vehicle/VehicelController.h"
#include "physics/RigidBody.h"

namespace levelcheck {

namespace {

// Listens on the bus for what ends or pauses a run: a touched "probe", the "finish"
// volume, the brake prompt.
class RunMonitor : public bp::Component {
    BP_COMPONENT(RunMonitor)

  public:
    bool touched = false;
    std::string touchedName;
    bool finished = false;
    bool brakePrompt = false;

    void OnCollisionEnter(bp::GameObject& other) override {
        if (other.tag == "probe" && !touched) {
            touched = true;
            touchedName = other.path();
        }
    }
    void OnTriggerEnter(bp::GameObject& other) override {
        if (other.tag == "finish") finished = true;
        if (other.tag == "BreakTrigger") brakePrompt = true;
    }
};

constexpr double kDeg = 3.14159265358979323846 / 180.0;

}  // namespace

double difficulty(const levelkit::DriveFigures& f) {
    return f.distance / 25.0 + 3.0 * f.directionChanges + 4.0 / (std::max(0.0, f.minClearance) + 0.25);
}

levelkit::BusShape physicsBusShape() {
    return levelkit::physicsBusShape();
}

levelkit::DriveFigures drivePhysics(const levels::LevelData& level, const DriveOptions& options) {
    levelkit::DriveFigures fig;
    const levelkit::BusShape shape = physicsBusShape();

    bp::DriveHarness::Options ho;
    ho.flatLot = false;  // the level brings its own ground
    ho.bus.position = {level.start.position.x, level.start.position.y, level.start.position.z};
    ho.bus.yaw = level.start.yaw;
    bp::DriveHarness h(ho);
    bp::GameObject* levelObj = nullptr;
    {
        bp::World::BuildScope scope(h.world());
        levelObj =
            &levels::LevelBuilder::build(h.world(), level, nullptr, {.looseProps = options.looseProps});
    }
    bp::Ref<bp::GameObject> levelRef(levelObj);
    auto& monitor = h.busObject().addComponent<RunMonitor>();

    std::vector<levelkit::Footprint> obstacles;
    for (const auto& o : levelkit::standingObstacles(level)) obstacles.push_back(levelkit::footprintOf(o));
    const levelkit::Footprint finish = levelkit::footprintOf(level.finish);

    bp::ControlState& c = h.controls();
    c.AssignedControl = 1;  // the steering wheel: a continuous angle, like a thumb on the wheel
    c.wheelBeingHeld = true;
    c.Direction = level.isreveseCheck ? -1 : 1;

    levelkit::RouteFollower follower(level.route, shape);
    enum class Phase { Drive, StopAtBarrier, WaitForBarrier, Park } phase = Phase::Drive;
    bool barrierDone = false;
    double lastX = 0, lastZ = 0;
    bool first = true;
    const double dt = h.world().time().fixedDeltaTime;
    const long maxSteps = static_cast<long>(options.timeLimit / dt);
    auto& vc = h.bus();
    const float maxSteer = vc.MaxSteerAngle;

    long stepNo = 0;
    for (; stepNo < maxSteps; ++stepNo) {
        bp::GameObject& bus = h.busObject();
        bp::Vec3 pos = bus.transform().position();
        bp::Vec3 fwd = bus.transform().forward();
        double yaw = std::atan2(fwd.x, fwd.z) / kDeg;
        double speed = 0;
        if (auto* rb = vc.r_body.get()) {
            bp::Vec3 v = rb->velocity();
            speed = v.x * fwd.x + v.z * fwd.z;
        }
        levelkit::Vec2d rear = shape.rearAxleOf(pos.x, pos.z, yaw);
        if (!first) fig.distance += std::hypot(rear.x - lastX, rear.z - lastZ);
        first = false;
        lastX = rear.x;
        lastZ = rear.z;

        levelkit::Footprint body = shape.footprint(rear.x, rear.z, yaw);
        for (const auto& o : obstacles) {
            double far = std::hypot(o.cx - body.cx, o.cz - body.cz) - 7.0 - std::hypot(o.hx, o.hz);
            if (far > fig.minClearance) continue;
            fig.minClearance = std::min(fig.minClearance, levelkit::gap(body, o));
        }
        if (monitor.touched) {
            fig.touched = true;
            fig.failure = "touched " + monitor.touchedName;
            break;
        }

        levelkit::DriveCommand cmd = follower.update(rear.x, rear.z, yaw, speed);
        if (monitor.brakePrompt && !barrierDone && level.hasBarrier && phase == Phase::Drive)
            phase = Phase::StopAtBarrier;
        if (monitor.finished) phase = Phase::Park;

        switch (phase) {
            case Phase::Drive:
                break;
            case Phase::StopAtBarrier:
                cmd.accelerate = false;
                cmd.brake = true;
                if (std::fabs(speed) < 0.05) {
                    // What the level controller does once the brake is pressed.
                    bp::GameObject* arm = levelRef.get()->child(levels::LevelBuilder::BarrierChild)->child(0);
                    auto* anim = arm->getComponent<bp::Animator>();
                    anim->SetBool("IsOpen", true);
                    anim->SetBool("IsClose", false);
                    phase = Phase::WaitForBarrier;
                }
                break;
            case Phase::WaitForBarrier: {
                cmd.accelerate = false;
                cmd.brake = true;
                bp::GameObject* arm = levelRef.get()->child(levels::LevelBuilder::BarrierChild)->child(0);
                if (arm->getComponent<levels::BarrierArm>()->isOpen()) {
                    barrierDone = true;
                    phase = Phase::Drive;
                }
                break;
            }
            case Phase::Park:
                cmd.accelerate = false;
                cmd.brake = true;
                cmd.done = std::fabs(speed) < 0.05;
                break;
        }
        if (cmd.done && (phase == Phase::Park || follower.finished())) break;

        c.Direction = cmd.direction;
        c.Accelerate = cmd.accelerate;
        c.Brake = cmd.brake;
        c.wheelAngle = static_cast<float>(std::clamp(cmd.steerDeg / maxSteer * 200.0, -300.0, 300.0));
        h.step();
    }
    fig.seconds = stepNo * dt;
    fig.directionChanges = follower.directionChanges();

    bp::GameObject& bus = h.busObject();
    bp::Vec3 pos = bus.transform().position();
    bp::Vec3 fwd = bus.transform().forward();
    double yaw = std::atan2(fwd.x, fwd.z) / kDeg;
    levelkit::Footprint body{pos.x, pos.z, shape.width / 2, shape.length / 2, yaw, false};
    bool resting = true;
    if (auto* rb = vc.r_body.get()) resting = glm::length(rb->velocity()) < 0.1f;
    fig.finished = !fig.touched && monitor.finished && levelkit::overlaps(body, finish) && resting;
    if (!fig.finished && fig.failure.empty()) {
        if (stepNo >= maxSteps)
            fig.failure = "out of time";
        else if (!monitor.finished)
            fig.failure = "route ended outside the finish";
        else
            fig.failure = "came to rest outside the finish";
    }
    return fig;
}

}  // namespace levelcheck
