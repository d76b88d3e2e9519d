// Input set directly by automation and tests.
#include "input/ScriptedInput.h"

namespace bp {

// Records key edges as calls arrive and hands them over in contribute(), which drains edges and
// text but keeps held keys, tilt and pad until they are changed. Setting a key to the state it
// already has records nothing.
void ScriptedInput::setKey(Key key, bool held) {
    auto i = static_cast<size_t>(key);
    if (key == Key::Unknown || i >= kKeyCount || held_.test(i) == held) return;
    held_.set(i, held);
    (held ? pressed_ : released_).set(i);
}

void ScriptedInput::tapKey(Key key) {
    setKey(key, true);
    setKey(key, false);
}

void ScriptedInput::releaseAllKeys() {
    released_ |= held_;
    held_.reset();
}

void ScriptedInput::setGamepad(const GamepadState& pad) {
    pad_ = pad;
    pad_->connected = true;
}

void ScriptedInput::clearGamepad() {
    pad_.reset();
}

void ScriptedInput::contribute(InputState& frame) {
    frame.keysHeld |= held_;
    frame.keysPressed |= pressed_;
    frame.text += text_;
    text_.clear();
    frame.keysReleased |= released_;
    pressed_.reset();
    released_.reset();

    touches_.emit(frame.touches);

    if (tilt_ && frame.tiltSource < TiltSource::Scripted) {
        frame.acceleration = *tilt_;
        frame.tiltSource = TiltSource::Scripted;
    }

    if (pad_) {
        GamepadState p = *pad_;
        // Compares with the previous contribution: held going from A to A and B gives pressed B
        // and released nothing. This runs even when another backend's pad wins, so the history
        // stays current.
        p.pressed = p.held & ~padPrevHeld_;
        p.released = padPrevHeld_ & ~p.held;
        padPrevHeld_ = p.held;
        if (!frame.gamepad.connected) frame.gamepad = p;
    } else {
        padPrevHeld_.reset();
    }
}

}  // namespace bp
