/*
 * Turns pointer movement around the wheel's centre into a signed angle held in static fields,
 * which the bus copies every physics step. A press records the starting pointer angle, each drag
 * adds the change since the last event, and the frame update unwinds a released wheel and rotates
 * the graphic.
 */
#include "game/vehicle/SteeringControl.h"

#include <cmath>
#include <limits>

#include "core/GameObject.h"
#include "core/World.h"
#include "game/vehicle/LevelLink.h"
#include "game/vehicle/TutorialSteps.h"
#include "prefs/PrefStore.h"

namespace bp {

namespace {

int storedInt(World& world, const char* key) {
    PrefStore* prefs = world.service<PrefStore>();
    return prefs ? prefs->getInt(key, 0) : 0;
}

}  // namespace

float SteeringControl::AngleFromUp(Vec2 offset) {
    const float len = glm::length(offset);
    if (len < 1e-6f) return 0.f;
    // Rounding can push the ratio just past 1, where acos would return NaN.
    const float c = Clamp(offset.y / len, -1.f, 1.f);
    return std::acos(c) * kRad2Deg;
}

void SteeringControl::Start() {
    // The level controller sets the tutorial flags this reads; it goes first.
    if (LevelLink* level = LevelLink::get()) level->PrepareLevel();
    wheelAngle = 0.f;
    if (Graphic* g = steeringWheelGraphic.get()) rectT = g->gameObject().getComponent<RectTransform>();
    UpdateRect();
    // With "SecondAction" at 1 the wheel turns 300 degrees and springs back; otherwise it stops at
    // 150 and, with a return speed of 0, stays where it was left.
    if (storedInt(world(), "SecondAction") == 1) {
        maximumSteeringAngle = 300.f;
        returnToCenterSpeed = 400.f;
    } else {
        maximumSteeringAngle = 150.f;
        returnToCenterSpeed = 0.f;
    }
}

// The centre is cached, so this has to run again whenever the graphic moves or is resized.
void SteeringControl::UpdateRect() {
    RectTransform* rt = rectT.get();
    if (!rt) return;
    Vec2 c[4];
    rt->getWorldCorners(c);
    const float x = c[0].x, y = c[2].y;
    const float width = c[2].x - c[0].x, height = c[2].y - c[0].y;
    centerPoint_ = {x + width * 0.5f, y - height * 0.5f};
}

void SteeringControl::Update() {
    constexpr float kZero = 8.f * std::numeric_limits<float>::denorm_min();
    if (!wheelBeingHeld && std::fabs(wheelAngle) > kZero) {
        const float d = returnToCenterSpeed * world().time().deltaTime;
        // Snapping to 0 prevents swinging past centre: 400 degrees per second over 0.02 s is 8,
        // more than a remaining 5.
        if (std::fabs(d) > std::fabs(wheelAngle))
            wheelAngle = 0.f;
        else if (wheelAngle > 0.f)
            wheelAngle -= d;
        else
            wheelAngle += d;
    }
    if (RectTransform* rt = rectT.get()) rt->transform().setLocalEulerAngles({0.f, 0.f, -wheelAngle});
}

void SteeringControl::PressEvent(const PointerEventData& e) {
    wheelBeingHeld = true;
    wheelPrevAngle = AngleFromUp(e.position - centerPoint_);
    if (TutorialSteps* tut = TutorialSteps::get(); tut && storedInt(world(), "SecondAction") != 1)
        tut->PressSteering();
}

void SteeringControl::DragEvent(const PointerEventData& e) {
    const Vec2 p = e.position;
    const float a = AngleFromUp(p - centerPoint_);
    // Near the centre a tiny move swings the angle wildly, so it is ignored there, yet
    // wheelPrevAngle still follows and leaving the zone causes no jump.
    if (glm::length(p - centerPoint_) > 20.f) {
        // AngleFromUp is unsigned, so a clockwise turn raises it on the right half and lowers it
        // on the left: 30 to 40 on the right and 40 to 30 on the left both add 10.
        if (centerPoint_.x < p.x)
            wheelAngle += a - wheelPrevAngle;
        else
            wheelAngle -= a - wheelPrevAngle;
    }
    wheelAngle = Clamp(wheelAngle, -maximumSteeringAngle, maximumSteeringAngle);
    wheelPrevAngle = a;
}

void SteeringControl::ReleaseEvent(const PointerEventData& e) {
    DragEvent(e);
    wheelBeingHeld = false;
}

}  // namespace bp
