// The input service game code reads (world.service<bp::Input>()): keys held and their
// edges this frame, touches, mouse, pinch, tilt, gamepad, vibration. It merges every
// installed backend once per frame, at frame begin (see InputSystem), so all readers
// in a frame see the same values.
#pragma once

#include <vector>

#include "input/InputBackend.h"
#include "input/InputState.h"

namespace bp {

class Input {
  public:
    // ---- keyboard
    bool key(Key k) const { return state_.keysHeld.test(index(k)); }
    bool keyDown(Key k) const { return state_.keysPressed.test(index(k)); }  // went down this frame
    bool keyUp(Key k) const { return state_.keysReleased.test(index(k)); }   // went up this frame

    // Text typed this frame (UTF-8).
    const std::string& text() const { return state_.text; }

    // ---- touches (mouse = one touch while its left button is held)
    int touchCount() const { return static_cast<int>(state_.touches.size()); }
    const Touch& touch(int index) const { return state_.touches[static_cast<size_t>(index)]; }
    const std::vector<Touch>& touches() const { return state_.touches; }
    const Touch* findTouch(int id) const;
    // The primary pointer (touch id 0) began this frame.
    bool primaryPointerDown() const;

    Vec2 mousePosition() const { return state_.mousePosition; }
    float wheel() const { return state_.wheel; }
    float pinchDelta() const { return state_.pinchDelta; }

    // ---- tilt: gravity as the device feels it, in g, screen axes. Phone upright in
    // landscape reads about (0, −1, 0); turned clockwise like a wheel, x grows. With no
    // sensor a connected gamepad's left stick stands in (x = stick × 2/3, so full stick
    // is exactly full tilt steering); with neither it reads (0, 0, 0).
    Vec3 acceleration() const { return state_.acceleration; }
    TiltSource tiltSource() const { return state_.tiltSource; }

    // ---- gamepad
    const GamepadState& gamepad() const { return state_.gamepad; }
    DriverPad driverPad() const { return driverPadFrom(state_.gamepad, mapping_); }
    GamepadMapping& mapping() { return mapping_; }

    // ---- output
    void vibrate();
    int vibrateCount() const { return state_.vibrateCount; }

    const InputState& state() const { return state_; }

    // ---- backends (owned elsewhere; remove before destroying one)
    void addBackend(InputBackend* backend);
    void removeBackend(InputBackend* backend);
    // Assembles the next frame from every backend; the input system calls it at frame begin.
    void update();

  private:
    static size_t index(Key k) { return static_cast<size_t>(k); }
    InputState state_;
    GamepadMapping mapping_;
    std::vector<InputBackend*> backends_;
};

}  // namespace bp
