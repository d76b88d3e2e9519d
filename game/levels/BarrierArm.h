// The lifting arm of a level's barrier. It follows its object's animator: "IsOpen"
// swings the arm up by the open angle, "IsClose" lowers it, taking `openSeconds`
// either way in game time. The arm's collider moves with it, so an open barrier
// really lets the bus through. It moves in the physics step, so where it stands at each
// step does not hang on the frame rate (a replayed attempt meets it where it was).
#pragma once

#include "core/Animator.h"
#include "core/Component.h"

namespace levels {

class BarrierArm : public bp::Component, public bp::AnimatorReceiver {
    BP_COMPONENT(BarrierArm)

  public:
    float openAngle = 85.f;    // degrees the arm rises about its hinge, (0, 90]
    float openSeconds = 1.5f;  // seconds to open or close fully, > 0

    void Start() override;
    void FixedUpdate() override;
    void OnAnimatorBool(bp::Animator& animator, std::string_view name, bool value) override;

    float angle() const { return angle_; }  // degrees, 0 closed
    bool isOpen() const { return angle_ >= openAngle; }
    bool opening() const { return target_ > 0; }

  private:
    void apply();
    float angle_ = 0.f;
    float target_ = 0.f;
};

}  // namespace levels
