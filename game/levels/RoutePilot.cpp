/*
 * Drives the live bus with a RouteFollower: drive() creates it, each FixedUpdate() feeds it the
 * bus's pose and writes its command into the pedals, direction and steering wheel, and letGo()
 * drops it and releases them. A set follower_ is what marks the pilot as driving, so repeated
 * calls of letGo() do nothing more.
 */
#include "game/levels/RoutePilot.h"

#include <algorithm>
#include <cmath>

#include "game/levels/RouteFollower.h"
#include "game/vehicle/CarsController.h"
#include "game/vehicle/SteeringControl.h"
#include "game/vehicle/VehicelController.h"
#include "physics/RigidBody.h"

namespace levels {

// Defined here because the header only declares RouteFollower, and unique_ptr needs the complete
// type to destroy it.
RoutePilot::RoutePilot() = default;
RoutePilot::~RoutePilot() = default;

void RoutePilot::drive(const levels::LevelData& level) {
    follower_ = std::make_unique<levelkit::RouteFollower>(level.route, levelkit::physicsBusShape());
}

void RoutePilot::letGo() {
    if (!follower_) return;
    follower_.reset();
    if (bp::CarsController* cars = bp::CarsController::instance.get()) {
        cars->ToogleAccelerate(false);
        cars->ToogleBrake(false);
    }
    bp::SteeringControl::wheelBeingHeld = false;
}

void RoutePilot::FixedUpdate() {
    if (!follower_) return;
    bp::CarsController* cars = bp::CarsController::instance.get();
    bp::VehicelController* vc = bp::VehicelController::Instance.get();
    if (!cars || !vc) return;
    if (vc->isEnd || vc->isoneTime) {
        letGo();
        return;
    }
    constexpr double kDeg = 3.14159265358979323846 / 180.0;
    const levelkit::BusShape shape = levelkit::physicsBusShape();
    const bp::Transform& t = vc->transform();
    const bp::Vec3 pos = t.position();
    const bp::Vec3 fwd = t.forward();
    const double yaw = std::atan2(fwd.x, fwd.z) / kDeg;
    double speed = 0;
    if (bp::RigidBody* rb = vc->r_body.get()) {
        const bp::Vec3 v = rb->velocity();
        // Speed along the body's forward, so reversing reads negative, the sign update() expects.
        speed = v.x * fwd.x + v.z * fwd.z;
    }
    const levelkit::Vec2d rear = shape.rearAxleOf(pos.x, pos.z, yaw);
    levelkit::DriveCommand cmd = follower_->update(rear.x, rear.z, yaw, speed);
    if (follower_->finished() && cmd.done) {
        cmd.accelerate = false;
        cmd.brake = true;
    }

    // The steering wheel, held like a thumb on it, whatever panel the player has chosen.
    cars->AssignedControl = 1;
    bp::SteeringControl::wheelBeingHeld = true;
    // A wanted angle equal to MaxSteerAngle becomes a wheelAngle of 200 and half of it 100; the
    // clamp stops at 300 either way.
    bp::SteeringControl::wheelAngle =
        static_cast<float>(std::clamp(cmd.steerDeg / vc->MaxSteerAngle * 200.0, -300.0, 300.0));
    // ChangeDirection() takes no target, so it is called only while the current direction differs
    // from the wanted one.
    if (cmd.direction != cars->Direction) cars->ChangeDirection();
    if (cars->Accelerate != cmd.accelerate) cars->ToogleAccelerate(cmd.accelerate);
    if (cars->Brake && !cmd.brake) {
        // A brake held for the driver (the brake lesson's prompt) is let go the way its
        // hint asks: a tap on the pedal.
        cars->ToogleBrake(true);
        cars->ToogleBrake(false);
    } else if (cars->Brake != cmd.brake) {
        cars->ToogleBrake(cmd.brake);
    }
}

}  // namespace levels
