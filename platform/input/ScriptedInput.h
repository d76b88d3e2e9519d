// A backend that automation and tests drive directly: keys, tilt, touches, a gamepad.
// Everything set here shows up in bp::Input at the next frame begin, merged with the
// other backends.
#pragma once

#include <string>

#include <bitset>
#include <optional>

#include "input/InputBackend.h"
#include "input/TouchTracker.h"

namespace bp {

class ScriptedInput : public InputBackend {
  public:
    // Keys: held state with edges; a press and release before the next frame still
    // reports both edges in that frame.
    void setKey(Key key, bool held);
    void pressKey(Key key) { setKey(key, true); }
    void releaseKey(Key key) { setKey(key, false); }
    void tapKey(Key key);
    void releaseAllKeys();
    // Delivered as typed text with the next frame.
    void typeText(const std::string& text) { text_ += text; }

    // Tilt in g, screen axes; overrides every other tilt source until cleared.
    void setTilt(Vec3 acceleration) { tilt_ = acceleration; }
    void clearTilt() { tilt_.reset(); }

    // Touches in pixels, origin bottom-left.
    void touchDown(int id, Vec2 position) { touches_.down(id, position); }
    void touchMove(int id, Vec2 position) { touches_.move(id, position); }
    void touchUp(int id, Vec2 position) { touches_.up(id, position); }
    void touchCancel(int id) { touches_.cancel(id); }

    // A gamepad as already-normalised state (held buttons; edges are derived).
    void setGamepad(const GamepadState& pad);
    void clearGamepad();

    int vibrations() const { return vibrations_; }

    void contribute(InputState& frame) override;
    void vibrate() override { ++vibrations_; }

  private:
    std::string text_;
    std::bitset<kKeyCount> held_, pressed_, released_;
    std::optional<Vec3> tilt_;
    TouchTracker touches_;
    std::optional<GamepadState> pad_;
    std::bitset<kGamepadButtonCount> padPrevHeld_;
    int vibrations_ = 0;
};

}  // namespace bp
