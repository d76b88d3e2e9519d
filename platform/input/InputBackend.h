// A source of input (the SDL window's events, an automation script, a test). Every
// installed backend is live at once: each adds its part to the same frame.
#pragma once

#include "input/InputState.h"

namespace bp {

class InputBackend {
  public:
    virtual ~InputBackend() = default;
    // Adds what happened since the previous call: keys (held and edges, OR-ed with other
    // backends), touches (appended), wheel, tilt (kept when its source outranks the one
    // already in `frame`), gamepad (kept when connected and none is yet).
    virtual void contribute(InputState& frame) = 0;
    // One short device vibration: rumble where the backend can, else nothing.
    virtual void vibrate() {}
};

}  // namespace bp
