/*
 * Translates between the live bus and the plain values kept in a record. The recorder and the
 * player both go through these functions, so what one stores the other can compare directly. The
 * order in which values enter a digest is part of its meaning: adding, dropping or moving one
 * changes the result, and existing records then no longer match.
 */
#include "game/replay/BusState.h"

#include "core/GameObject.h"
#include "game/vehicle/VehicelController.h"

namespace replay {

using namespace bp;

// Direction is reduced to one bit: -1 is stored as reverse, and any other value comes back from
// applyStep as 1.
StepControls toStep(const ControlState& c, bool barrierRaised) {
    return {.accelerate = c.Accelerate,
            .brake = c.Brake,
            .left = c.Left,
            .right = c.Right,
            .reverse = c.Direction == -1,
            .wheelHeld = c.wheelBeingHeld,
            .barrierRaised = barrierRaised,
            .controlType = c.AssignedControl,
            .wheelAngle = c.wheelAngle,
            .tilt = c.tilt};
}

// Writes just the fields listed here and leaves the rest of c as it was. barrierRaised has no
// place in the controls; ReplayPlayer acts on it itself.
void applyStep(const StepControls& s, ControlState& c) {
    c.Accelerate = s.accelerate;
    c.Brake = s.brake;
    c.Left = s.left;
    c.Right = s.right;
    c.Direction = s.reverse ? -1 : 1;
    c.wheelBeingHeld = s.wheelHeld;
    c.AssignedControl = s.controlType;
    c.wheelAngle = s.wheelAngle;
    c.tilt = s.tilt;
}

namespace {

void addVec(Digest& d, const Vec3& v) {
    d.f(v.x).f(v.y).f(v.z);
}

}  // namespace

uint64_t tuningDigest(const VehicelController& bus) {
    Digest d;
    d.f(bus.MaxSteerAngle).f(bus.MaxTurnForce).f(bus.BackToNormalTurnForce).f(bus.Drag).f(bus.BrakeForce);
    // gearNumber is also part of poseHash as driving state, so this digest is comparable only when
    // taken at the same point of a run, which for both users is the first step.
    d.i(bus.MaxSpeed).i(bus.gearNumber);
    const Buse& b = bus.CurrentBusControleSetting;
    d.i(b.DefaultBrakeForce).f(b.TurnForce).f(b.BackToNormalTurnForce).i(b.UpgradedMaxSpeed);
    // The count goes in ahead of the gears, so lists of different lengths differ from the start
    // and do not run into the wheel values that follow.
    d.i(int64_t(b.Gears.size()));
    for (const Gear& g : b.Gears) d.i(g.speed).i(g.gearTorque);
    for (const auto* w :
         {bus.WheelColl_FR.get(), bus.WheelColl_FL.get(), bus.WheelColl_BR.get(), bus.WheelColl_BL.get()}) {
        if (!w) {
            // A missing wheel leaves a marker in its place, so losing the front right wheel does
            // not digest like losing the front left one.
            d.i(-1);
            continue;
        }
        const WheelColliderDesc& wd = w->desc();
        d.f(wd.radius).f(wd.suspensionDistance).f(wd.suspensionSpring.spring).f(wd.suspensionSpring.damper);
        d.f(wd.suspensionSpring.targetPosition).f(wd.forwardFriction).f(wd.sidewaysFriction);
        d.f(wd.rollingResistance).f(wd.corneringStiffness);
        d.f(w->substepSpeedThreshold()).i(w->substepsBelow()).i(w->substepsAbove());
        addVec(d, w->transform().localPosition);
    }
    // Without a body nothing is added, and no marker either.
    if (const RigidBody* rb = bus.r_body.get()) {
        const RigidBodyDesc& rd = rb->desc();
        d.f(rd.mass).f(rd.angularDrag);
        addVec(d, rb->centerOfMass());
        addVec(d, rd.inertiaTensor);
    }
    return d.value();
}

Pose poseOf(const VehicelController& bus) {
    const Transform& t = bus.transform();
    const Vec3 p = t.position();
    const Quat q = t.rotation();
    // The rotation is stored with w first. poseHash feeds the numbers in this same order.
    return {{p.x, p.y, p.z}, {q.w, q.x, q.y, q.z}};
}

// Works on the values as they are, with no rounding or tolerance. Because the velocities are
// included, a bus at the right place but moving differently is caught at this check, before its
// position drifts.
uint64_t poseHash(const VehicelController& bus) {
    Digest d;
    const Pose pose = poseOf(bus);
    for (float v : pose.position) d.f(v);
    for (float v : pose.rotation) d.f(v);
    if (const RigidBody* rb = bus.r_body.get()) {
        addVec(d, rb->velocity());
        addVec(d, rb->angularVelocity());
    }
    d.i(bus.gearNumber).f(bus.m_horizontalInput).f(bus.CurrentSpeed);
    return d.value();
}

}  // namespace replay
