#include "game/levels/OpeningShot.h"

#include <algorithm>
#include <cmath>

#include "camera/MeshRaycast.h"
#include "core/World.h"
#include "game/levels/BayArrow.h"
#include "game/levels/LevelManager.h"
#include "game/levels/TutorialLessons.h"
#include "game/state/GameStats.h"
#include "input/Input.h"
#include "physics/RigidBody.h"
#include "prefs/PrefStore.h"
#include "ui/UiSystem.h"

namespace levels {

using namespace bp;

namespace {

float smooth(float s) {
    s = Clamp01(s);
    return s * s * (3.f - 2.f * s);
}

// Between two poses along a shallow arc, so the flight rises over what stands between
// the bus and the bay instead of cutting straight through it.
ShotPose between(const ShotPose& a, const ShotPose& b, float s) {
    const float arc = std::min(6.f, 0.2f * glm::length(b.position - a.position));
    const float e = smooth(s);
    ShotPose p;
    p.position = Lerp(a.position, b.position, e) + Vec3(0.f, arc * std::sin(kPi * e), 0.f);
    p.rotation = Slerp(a.rotation, b.rotation, e);
    return p;
}

}  // namespace

ShotPose bayViewFrom(const Vec3& bus, const Vec3& bay, float turn, bool steep) {
    Vec3 toBus = bus - bay;
    toBus.y = 0.f;
    const float dist = glm::length(toBus);
    const Vec3 dir =
        AngleAxis(turn, Vec3(0.f, 1.f, 0.f)) * (dist > 1e-3f ? toBus / dist : Vec3(0.f, 0.f, -1.f));
    // Farther bays are seen from farther back, so their approach shows too.
    const float back = Clamp(6.f + 0.3f * dist, 9.f, 16.f);
    ShotPose p;
    p.position = steep ? bay + dir * (0.5f * back) + Vec3(0.f, 1.4f * back, 0.f)
                       : bay + dir * back + Vec3(0.f, 0.85f * back, 0.f);
    p.rotation = LookRotation(bay + Vec3(0.f, 0.5f, 0.f) - p.position);
    return p;
}

void OpeningShot::Start() {
    phase_ = Phase::Off;
    const auto* setting = world().service<OpeningShotSetting>();
    GameObject* b = bus.get();
    GameObject* bay = bayInPlay();
    if (!setting || !setting->enabled || !b || !bay) return;
    if (const PrefStore* prefs = world().service<PrefStore>()) {
        const int level = prefs->getInt(GameStats::kCurrentLevelKey, 0);
        if (tutorial::lessonRuns(level, tutorial::readFlags(*prefs))) return;
    }
    // Nor under the card that opens level 6 with the other ways to steer.
    if (LevelManager* lm = LevelManager::instance.get();
        lm && lm->controlPanel && lm->controlPanel->activeSelf())
        return;
    view_ = clearView(*b, *bay);
    shown_ = {transform().position(), transform().rotation()};
    phase_ = Phase::Out;
}

ShotPose OpeningShot::clearView(const GameObject& busObj, const GameObject& bay) const {
    const Vec3 from = busObj.transform().position(), at = bay.transform().position();
    // The bay's middle, its two ends and its sign must all show; the bay's own art (the
    // outline, the light, the sign) is what is looked at, never in the way.
    const Vec3 along = bay.transform().forward() * 4.f;
    const Vec3 marks[] = {at + Vec3(0.f, 0.3f, 0.f), at + along + Vec3(0.f, 0.3f, 0.f),
                          at - along + Vec3(0.f, 0.3f, 0.f), at + Vec3(0.f, 2.5f, 0.f)};
    MeshRayFilter filter;
    filter.ignoreAlso = &bay;
    MeshRayScene scene;
    scene.gather(world(), filter);
    ShotPose best;
    int bestHidden = 1 << 30;
    for (bool steep : {false, true}) {
        for (float turn : {0.f, 30.f, -30.f, 60.f, -60.f}) {
            const ShotPose p = bayViewFrom(from, at, turn, steep);
            int hidden = 0;
            for (const Vec3& m : marks) {
                MeshRayHit hit;
                hidden += scene.raycast(p.position, m, hit);
            }
            if (hidden == 0) return p;
            if (hidden < bestHidden) {
                bestHidden = hidden;
                best = p;
            }
        }
    }
    return best;
}

bool OpeningShot::inputSaysSkip() const {
    if (const Input* in = world().service<Input>()) {
        const InputState& s = in->state();
        if (s.keysHeld.any() || s.keysPressed.any() || !s.touches.empty() || s.wheel != 0.f ||
            s.pinchDelta != 0.f)
            return true;
        const GamepadState& pad = s.gamepad;
        if (pad.held.any() || pad.pressed.any() || pad.leftTrigger > 0.1f || pad.rightTrigger > 0.1f ||
            glm::length(pad.leftStick) > 0.3f || glm::length(pad.rightStick) > 0.3f)
            return true;
    }
    // Pointers put straight into the interface (automation's taps) skip it as a finger does.
    if (UiSystem* ui = world().service<UiSystem>();
        ui && (ui->events().pointersDown() > 0 || ui->events().primaryPointerPressedThisFrame()))
        return true;
    if (GameObject* b = bus.get()) {
        // The autopilot, a replay or a demonstration drive moves the bus without a key.
        if (auto* rb = b->getComponent<RigidBody>()) {
            Vec3 v = rb->velocity();
            v.y = 0.f;
            if (glm::length(v) > movingSpeed) return true;
        }
        if (!b->activeInHierarchy()) return true;
    }
    return false;
}

void OpeningShot::Update() {
    if (overridden_) {
        // Hand back the camera components' pose before anything reads or moves it.
        transform().localPosition = restLocalPos_;
        transform().localRotation = restLocalRot_;
        overridden_ = false;
    }
    if (!running() || phase_ == Phase::Skipping) return;
    if (inputSaysSkip()) {
        skipped_ = true;
        skipAt_ = t_;
        skipFrom_ = shown_;
        phase_ = Phase::Skipping;
    }
}

void OpeningShot::finish() {
    phase_ = Phase::Done;
}

void OpeningShot::LateUpdate() {
    if (!running()) return;
    Transform& t = transform();
    // The pose the camera components gave this frame: where the shot returns to.
    const ShotPose rest{t.position(), t.rotation()};
    t_ += std::max(0.f, world().time().unscaledDeltaTime);

    ShotPose pose;
    if (phase_ == Phase::Skipping) {
        const float s = skipSeconds > 0.f ? (t_ - skipAt_) / skipSeconds : 1.f;
        if (s >= 1.f) return finish();
        pose = between(skipFrom_, rest, s);
    } else if (t_ < outSeconds) {
        phase_ = Phase::Out;
        pose = between(rest, view_, t_ / outSeconds);
    } else if (t_ < outSeconds + holdSeconds) {
        phase_ = Phase::Hold;
        pose = view_;
    } else if (t_ < totalSeconds()) {
        phase_ = Phase::Back;
        pose = between(view_, rest, (t_ - outSeconds - holdSeconds) / backSeconds);
    } else {
        return finish();
    }
    restLocalPos_ = t.localPosition;
    restLocalRot_ = t.localRotation;
    t.setPositionAndRotation(pose.position, pose.rotation);
    shown_ = pose;
    overridden_ = true;
}

void OpeningShot::remapRefs(const CloneMap& map) {
    map.apply(bus);
}

}  // namespace levels
