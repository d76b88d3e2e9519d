/*
 * Runs a timer that counts up to length while playing, then calls each end event's operation on
 * its target. Play() rewinds and starts it, Update() advances it by the frame's delta, and the end
 * events fire once per run.
 */
#include "core/Animation.h"

#include <algorithm>

#include "core/GameObject.h"
#include "core/Log.h"
#include "core/World.h"

namespace bp {

void Animation::OnEnable() {
    if (playOnEnable) Play();
}

void Animation::Play() {
    time_ = 0.f;
    playing_ = true;
}

float Animation::normalizedTime() const {
    // A length of zero or less reads as finished, which also avoids the division.
    return length > 0.f ? std::clamp(time_ / length, 0.f, 1.f) : 1.f;
}

void Animation::Update() {
    if (!playing_) return;
    time_ += world().time().deltaTime;
    if (time_ < length) return;
    time_ = length;
    // Cleared before the events run, so one that calls Play() leaves the animation playing.
    playing_ = false;
    // An event may switch this object off or load a scene: call from a copy.
    const std::vector<AnimationEvent> events = endEvents;
    for (const AnimationEvent& e : events) {
        Component* c = e.target.get();
        if (!c) {
            logError("animation on '%s': the target of end event '%s' is gone", gameObject().name.c_str(),
                     e.op.c_str());
            continue;
        }
        if (!c->callOp(e.op, OpArg{}))
            logError("animation on '%s': %s has no operation '%s'", gameObject().name.c_str(), c->className(),
                     e.op.c_str());
    }
}

void Animation::remapRefs(const CloneMap& map) {
    for (AnimationEvent& e : endEvents) map.apply(e.target);
}

}  // namespace bp
