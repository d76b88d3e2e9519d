// Merging the backends into one frame of input.
#include "input/Input.h"

#include <algorithm>
#include <cmath>

namespace bp {

// Rebuilds the whole frame on each update(): per-frame fields are cleared, backends add to them in
// the order they were installed, then pinch and stick tilt are derived from the merged result.
// Mouse position and the vibration count are not cleared and carry over. The touch queries only
// search that merged list.
const Touch* Input::findTouch(int id) const {
    for (const Touch& t : state_.touches)
        if (t.id == id) return &t;
    return nullptr;
}

bool Input::primaryPointerDown() const {
    const Touch* t = findTouch(0);
    return t && t->phase == TouchPhase::Began;
}

void Input::vibrate() {
    ++state_.vibrateCount;
    for (InputBackend* b : backends_) b->vibrate();
}

void Input::addBackend(InputBackend* backend) {
    if (backend && std::find(backends_.begin(), backends_.end(), backend) == backends_.end())
        backends_.push_back(backend);
}

void Input::removeBackend(InputBackend* backend) {
    std::erase(backends_, backend);
}

void Input::update() {
    InputState& s = state_;
    s.keysHeld.reset();
    s.keysPressed.reset();
    s.keysReleased.reset();
    s.touches.clear();
    s.wheel = 0.f;
    s.pinchDelta = 0.f;
    s.acceleration = Vec3(0.f);
    s.tiltSource = TiltSource::None;
    s.gamepad = GamepadState{};
    s.text.clear();

    for (InputBackend* b : backends_) b->contribute(s);

    // Position minus delta is where a finger was before this frame. Fingers now at x 100 and 300
    // that each moved 10 outwards give 200 - 180 = +20.
    if (s.touches.size() == 2) {
        const Touch &a = s.touches[0], &b = s.touches[1];
        s.pinchDelta = glm::length(a.position - b.position) -
                       glm::length((a.position - a.delta) - (b.position - b.delta));
    }

    if (s.tiltSource == TiltSource::None && s.gamepad.connected) {
        // The stick turns a virtual phone held upright like a wheel: gravity stays one g.
        float x = std::clamp(s.gamepad.leftStick.x, -1.f, 1.f) * (2.f / 3.f);
        // Solves x² + y² = 1 for y: full stick gives x = 0.667, y = -0.745.
        s.acceleration = Vec3(x, -std::sqrt(std::max(0.f, 1.f - x * x)), 0.f);
        s.tiltSource = TiltSource::GamepadStick;
    }
}

}  // namespace bp
