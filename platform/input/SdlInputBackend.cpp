// SDL events to engine input. Only this file sees SDL.
#include "input/SdlInputBackend.h"

#include <SDL.h>

#include <algorithm>

namespace bp {

namespace {

// Turns SDL events into frames in two stages: handleEvent() stores each event as held state, edges
// or running sums, and contribute() copies them out and clears what belongs to one frame. Mouse
// and fingers feed the same touch tracker, after conversion with the sizes given to attachWindow()
// or setScreenSize(). Losing window focus releases everything held. Output runs the other way:
// vibrate() tries the controller first, then a haptic device.
Key keyFromScancode(SDL_Scancode sc) {
    // The range conversions rely on Key listing A to Z, Num1 to Num9 and F1 to F12 without gaps,
    // in SDL's order: SDL_SCANCODE_C lies 2 past A and so becomes Key::C.
    if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z)
        return static_cast<Key>(static_cast<int>(Key::A) + (sc - SDL_SCANCODE_A));
    if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9)
        return static_cast<Key>(static_cast<int>(Key::Num1) + (sc - SDL_SCANCODE_1));
    if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12)
        return static_cast<Key>(static_cast<int>(Key::F1) + (sc - SDL_SCANCODE_F1));
    switch (sc) {
        // SDL places 0 after 9, while Key has Num0 before Num1, so it can't join the digit range.
        case SDL_SCANCODE_0:
            return Key::Num0;
        case SDL_SCANCODE_UP:
            return Key::Up;
        case SDL_SCANCODE_DOWN:
            return Key::Down;
        case SDL_SCANCODE_LEFT:
            return Key::Left;
        case SDL_SCANCODE_RIGHT:
            return Key::Right;
        case SDL_SCANCODE_SPACE:
            return Key::Space;
        case SDL_SCANCODE_RETURN:
        case SDL_SCANCODE_KP_ENTER:
            return Key::Enter;
        case SDL_SCANCODE_ESCAPE:
            return Key::Escape;
        case SDL_SCANCODE_BACKSPACE:
            return Key::Backspace;
        case SDL_SCANCODE_TAB:
            return Key::Tab;
        case SDL_SCANCODE_LSHIFT:
            return Key::LeftShift;
        case SDL_SCANCODE_RSHIFT:
            return Key::RightShift;
        case SDL_SCANCODE_LCTRL:
            return Key::LeftCtrl;
        case SDL_SCANCODE_RCTRL:
            return Key::RightCtrl;
        case SDL_SCANCODE_LALT:
            return Key::LeftAlt;
        case SDL_SCANCODE_RALT:
            return Key::RightAlt;
        default:
            return Key::Unknown;
    }
}

// Returns -1 for SDL buttons with no counterpart here, such as paddles; callers must test for it
// before indexing a bitset.
int buttonIndex(Uint8 sdlButton) {
    switch (sdlButton) {
        case SDL_CONTROLLER_BUTTON_A:
            return int(GamepadButton::A);
        case SDL_CONTROLLER_BUTTON_B:
            return int(GamepadButton::B);
        case SDL_CONTROLLER_BUTTON_X:
            return int(GamepadButton::X);
        case SDL_CONTROLLER_BUTTON_Y:
            return int(GamepadButton::Y);
        case SDL_CONTROLLER_BUTTON_BACK:
            return int(GamepadButton::Back);
        case SDL_CONTROLLER_BUTTON_GUIDE:
            return int(GamepadButton::Guide);
        case SDL_CONTROLLER_BUTTON_START:
            return int(GamepadButton::Start);
        case SDL_CONTROLLER_BUTTON_LEFTSTICK:
            return int(GamepadButton::LeftStick);
        case SDL_CONTROLLER_BUTTON_RIGHTSTICK:
            return int(GamepadButton::RightStick);
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
            return int(GamepadButton::LeftShoulder);
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
            return int(GamepadButton::RightShoulder);
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            return int(GamepadButton::DpadUp);
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            return int(GamepadButton::DpadDown);
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            return int(GamepadButton::DpadLeft);
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            return int(GamepadButton::DpadRight);
        default:
            return -1;
    }
}

// Device axes (SDL: portrait, x right, y up, z out of the screen) to screen axes.
Vec3 toScreenAxes(Vec3 v) {
    // The orientation can only be asked for while SDL video runs; without it the reading passes
    // through unrotated.
    SDL_DisplayOrientation o =
        SDL_WasInit(SDL_INIT_VIDEO) ? SDL_GetDisplayOrientation(0) : SDL_ORIENTATION_UNKNOWN;
    switch (o) {
        case SDL_ORIENTATION_LANDSCAPE:
            // Held upright this way, gravity reads (-1, 0, 0) on the device and becomes (0, -1, 0)
            // on screen.
            return {-v.y, v.x, v.z};  // right side of the device up
        case SDL_ORIENTATION_LANDSCAPE_FLIPPED:
            return {v.y, -v.x, v.z};
        case SDL_ORIENTATION_PORTRAIT_FLIPPED:
            return {-v.x, -v.y, v.z};
        default:
            return v;
    }
}

// With no accelerometer of our own open, readings from a sensor opened elsewhere count
// when it is an accelerometer, and so do readings from no open sensor at all (events
// pushed by a test or a replay tool).
bool isAccelerometerEvent(int32_t which) {
    SDL_Sensor* s = SDL_SensorFromInstanceID(which);
    return !s || SDL_SensorGetType(s) == SDL_SENSOR_ACCEL;
}

}  // namespace

// The SDL subsystems must already be initialised, otherwise the matching devices are skipped here.
// A device that fails to open is passed over and the next one tried. Controllers can still arrive
// later through device-added events.
SdlInputBackend::SdlInputBackend(SdlInputOptions options) : opt_(options) {
    if (opt_.openAccelerometer && SDL_WasInit(SDL_INIT_SENSOR)) {
        for (int i = 0; i < SDL_NumSensors(); ++i) {
            if (SDL_SensorGetDeviceType(i) != SDL_SENSOR_ACCEL) continue;
            if ((sensor_ = SDL_SensorOpen(i))) {
                sensorId_ = SDL_SensorGetInstanceID(sensor_);
                break;
            }
        }
    }
    if (opt_.openControllers && SDL_WasInit(SDL_INIT_GAMECONTROLLER)) {
        for (int i = 0; i < SDL_NumJoysticks() && !controller_; ++i)
            if (SDL_IsGameController(i)) openController(i);
    }
}

SdlInputBackend::~SdlInputBackend() {
    if (haptic_) SDL_HapticClose(haptic_);
    if (controller_) SDL_GameControllerClose(controller_);
    if (sensor_) SDL_SensorClose(sensor_);
}

// Also runs again on each resize. Pixel and point sizes can differ on high-density displays, and
// both are needed because SDL reports the mouse in points.
void SdlInputBackend::attachWindow(SDL_Window* window) {
    window_ = window;
    if (!window_) return;
    int pw = 0, ph = 0, w = 0, h = 0;
    SDL_GetWindowSizeInPixels(window_, &pw, &ph);
    SDL_GetWindowSize(window_, &w, &h);
    // A zero size keeps the previous scale instead of collapsing all positions to one point.
    if (pw > 0 && ph > 0 && w > 0 && h > 0) setScreenSize(Vec2(pw, ph), Vec2(w, h));
}

void SdlInputBackend::setScreenSize(Vec2 pixels, Vec2 points) {
    pixels_ = pixels;
    // At least one point per axis, because mouseToPixels() divides by this.
    points_ = glm::max(points, Vec2(1.f));
}

Vec2 SdlInputBackend::mouseToPixels(float x, float y) const {
    // With 2000×1000 pixels over 1000×500 points, k is 2 and the mouse at (100, 50) maps to (200,
    // 900), y being flipped to a bottom-left origin.
    Vec2 k = pixels_ / points_;
    return {x * k.x, pixels_.y - y * k.y};
}

Vec2 SdlInputBackend::fingerToPixels(float x, float y) const {
    return {x * pixels_.x, (1.f - y) * pixels_.y};
}

// Maps SDL's 64-bit device and finger pair to a tracker id. Only a finger going down passes
// create; motion or lift of an unknown finger gets -1 and is ignored, as happens after
// releaseEverything().
int SdlInputBackend::touchIdFor(int64_t device, int64_t finger, bool create) {
    for (const Finger& f : fingers_)
        if (f.device == device && f.finger == finger) return f.id;
    if (!create) return -1;
    int id = touches_.freeId();
    fingers_.push_back({device, finger, id});
    return id;
}

void SdlInputBackend::releaseEverything() {
    // Held bits must be copied into the release edges before they are cleared, or readers would
    // never see those keys go up. The pad below follows the same order.
    released_ |= held_;
    held_.reset();
    touches_.cancelAll();
    fingers_.clear();
    mouseDown_ = false;
    padReleased_ |= padHeld_;
    padHeld_.reset();
    axes_.fill(0);
}

// Takes a device index, which is valid only for opening, and keeps at most one controller open.
void SdlInputBackend::openController(int deviceIndex) {
    if (controller_ || !opt_.openControllers) return;
    if (!SDL_IsGameController(deviceIndex)) return;
    controller_ = SDL_GameControllerOpen(deviceIndex);
    if (!controller_) return;
    // Later events identify the pad by instance id, so that is what gets stored.
    controllerId_ = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller_));
    // Reports the pad as connected from the next frame, before any axis or button has moved.
    padEvents_ = true;
}

// Ignores removal of any pad other than the open one. Buttons and axes are cleared so that a pad
// taking over doesn't inherit them.
void SdlInputBackend::closeController(int32_t instanceId) {
    if (!controller_ || instanceId != controllerId_) return;
    SDL_GameControllerClose(controller_);
    controller_ = nullptr;
    controllerId_ = -1;
    padEvents_ = false;
    padReleased_ |= padHeld_;
    padHeld_.reset();
    axes_.fill(0);
    // Another pad still plugged in takes over (the list no longer holds the removed one).
    if (SDL_WasInit(SDL_INIT_GAMECONTROLLER))
        for (int i = 0; i < SDL_NumJoysticks() && !controller_; ++i) openController(i);
}

// Returns true for input events it recognises, even when they change nothing, and false for window
// events, unknown types and mouse events that SDL makes from touches. Edges pile up until
// contribute(), so a press and release between two frames reports both.
bool SdlInputBackend::handleEvent(const SDL_Event& e) {
    switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            if (e.key.repeat) return true;
            Key k = keyFromScancode(e.key.keysym.scancode);
            if (k == Key::Unknown) return true;
            auto i = static_cast<size_t>(k);
            bool down = e.type == SDL_KEYDOWN;
            // Must compare before held_ is updated. A key-up arriving after focus loss already
            // released the key adds no second edge.
            if (held_.test(i) != down) (down ? pressed_ : released_).set(i);
            held_.set(i, down);
            return true;
        }
        case SDL_TEXTINPUT:
            // The length is tested before appending, so the text may end slightly over 256 bytes,
            // but a chunk is never cut inside a UTF-8 character.
            if (text_.size() < 256) text_ += e.text.text;
            return true;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) return false;  // fingers report themselves
            mouse_ = mouseToPixels(float(e.motion.x), float(e.motion.y));
            if (mouseDown_) touches_.move(mouseTouchId_, mouse_);
            return true;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (e.button.which == SDL_TOUCH_MOUSEID) return false;
            mouse_ = mouseToPixels(float(e.button.x), float(e.button.y));
            // The position above is updated first, so it follows other buttons too, and also when
            // the mouse isn't treated as a touch.
            if (e.button.button != SDL_BUTTON_LEFT || !opt_.mouseAsTouch) return true;
            if (e.type == SDL_MOUSEBUTTONDOWN && !mouseDown_) {
                // The id is picked at the press and kept until release, so that motion and release
                // address the same touch.
                mouseTouchId_ = touches_.freeId();
                touches_.down(mouseTouchId_, mouse_);
                mouseDown_ = true;
            } else if (e.type == SDL_MOUSEBUTTONUP && mouseDown_) {
                touches_.up(mouseTouchId_, mouse_);
                mouseDown_ = false;
            }
            return true;
        }
        case SDL_MOUSEWHEEL: {
            if (e.wheel.which == SDL_TOUCH_MOUSEID) return false;
            // Falls back to whole notches when the event carries no fractional value.
            float y = e.wheel.preciseY != 0.f ? e.wheel.preciseY : float(e.wheel.y);
            // Flipped scrolling reverses SDL's sign; negating restores + as away from the user.
            if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) y = -y;
            wheel_ += y;
            return true;
        }
        case SDL_FINGERDOWN: {
            int id = touchIdFor(e.tfinger.touchId, e.tfinger.fingerId, true);
            touches_.down(id, fingerToPixels(e.tfinger.x, e.tfinger.y));
            return true;
        }
        case SDL_FINGERMOTION: {
            int id = touchIdFor(e.tfinger.touchId, e.tfinger.fingerId, false);
            if (id >= 0) touches_.move(id, fingerToPixels(e.tfinger.x, e.tfinger.y));
            return true;
        }
        case SDL_FINGERUP: {
            int id = touchIdFor(e.tfinger.touchId, e.tfinger.fingerId, false);
            if (id >= 0) touches_.up(id, fingerToPixels(e.tfinger.x, e.tfinger.y));
            // Dropping the pair lets a later touch with the same SDL finger id start as a new one.
            std::erase_if(fingers_, [&](const Finger& f) {
                return f.device == e.tfinger.touchId && f.finger == e.tfinger.fingerId;
            });
            return true;
        }
        case SDL_CONTROLLERDEVICEADDED:
            // For an added device, which is a device index; for a removed one it is an instance
            // id.
            openController(e.cdevice.which);
            return true;
        case SDL_CONTROLLERDEVICEREMOVED:
            closeController(e.cdevice.which);
            return true;
        case SDL_CONTROLLERAXISMOTION:
            // Once a controller is open only its events count; with none open, events from any
            // source are accepted and mark a pad as present.
            if (controller_ && e.caxis.which != controllerId_) return true;
            if (e.caxis.axis < axes_.size()) axes_[e.caxis.axis] = e.caxis.value;
            padEvents_ = true;
            return true;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            if (controller_ && e.cbutton.which != controllerId_) return true;
            int b = buttonIndex(e.cbutton.button);
            padEvents_ = true;
            if (b < 0) return true;
            bool down = e.type == SDL_CONTROLLERBUTTONDOWN;
            if (padHeld_.test(size_t(b)) != down) (down ? padPressed_ : padReleased_).set(size_t(b));
            padHeld_.set(size_t(b), down);
            return true;
        }
        case SDL_SENSORUPDATE:
            if (sensor_ ? e.sensor.which != sensorId_ : !isAccelerometerEvent(e.sensor.which)) return true;
            // SDL reports what an accelerometer feels (+1 g up when lying flat); the game
            // reads the direction of gravity, so the sign flips.
            sensorG_ = -Vec3(e.sensor.data[0], e.sensor.data[1], e.sensor.data[2]) / SDL_STANDARD_GRAVITY;
            haveSensorReading_ = true;
            return true;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED) {
                if (window_) attachWindow(window_);
            } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                // Nothing stays held while another window has the keyboard and mouse.
                releaseEverything();
            }
            return false;
        default:
            return false;
    }
}

// Held state survives the call while edges, text and wheel are drained, so a second call in the
// same frame would find them empty.
void SdlInputBackend::contribute(InputState& frame) {
    frame.keysHeld |= held_;
    frame.keysPressed |= pressed_;
    frame.keysReleased |= released_;
    pressed_.reset();
    released_.reset();
    frame.text += text_;
    text_.clear();

    touches_.emit(frame.touches);
    // Assigned rather than merged, so with several such backends the last one decides.
    frame.mousePosition = mouse_;

    if (wheel_ != 0.f) {
        frame.wheel += wheel_;
        // Each finger moves by half the change. At 40 pixels per notch, one notch gives half = 20,
        // and Input::update() measures a pinch of +40.
        float half = wheel_ * opt_.wheelPinchPixels * 0.5f;
        Touch a, b;
        a.id = kPinchTouchIdA;
        b.id = kPinchTouchIdB;
        // The pair starts as Moved and lasts one frame, so no code sees it begin or end.
        a.phase = b.phase = TouchPhase::Moved;
        a.synthetic = b.synthetic = true;
        a.position = mouse_ - Vec2(opt_.pinchHalfSpan + half, 0.f);
        b.position = mouse_ + Vec2(opt_.pinchHalfSpan + half, 0.f);
        a.delta = Vec2(-half, 0.f);
        b.delta = Vec2(half, 0.f);
        a.startPosition = a.position - a.delta;
        b.startPosition = b.position - b.delta;
        // Appended to the real touches: Input::update() wants exactly two in total, so a wheel
        // turn during a real touch yields no pinch.
        frame.touches.push_back(a);
        frame.touches.push_back(b);
        wheel_ = 0.f;
    }

    if (padEvents_ && !frame.gamepad.connected) {
        GamepadState& p = frame.gamepad;
        const GamepadMapping& m = opt_.mapping;
        p.connected = true;
        // SDL's stick y grows downwards; ours grows upwards.
        p.leftStick =
            Vec2(m.stick(axes_[SDL_CONTROLLER_AXIS_LEFTX]), -m.stick(axes_[SDL_CONTROLLER_AXIS_LEFTY]));
        p.rightStick =
            Vec2(m.stick(axes_[SDL_CONTROLLER_AXIS_RIGHTX]), -m.stick(axes_[SDL_CONTROLLER_AXIS_RIGHTY]));
        p.leftTrigger = m.trigger(axes_[SDL_CONTROLLER_AXIS_TRIGGERLEFT]);
        p.rightTrigger = m.trigger(axes_[SDL_CONTROLLER_AXIS_TRIGGERRIGHT]);
        p.held = padHeld_;
        p.pressed = padPressed_;
        p.released = padReleased_;
    }
    // Cleared even when another backend's pad was used, so old edges can't surface in a later
    // frame.
    padPressed_.reset();
    padReleased_.reset();

    // The last reading is reused until a new one arrives, and is rotated here so that it follows
    // the current display orientation.
    if (haveSensorReading_ && frame.tiltSource < TiltSource::Sensor) {
        frame.acceleration = toScreenAxes(sensorG_);
        frame.tiltSource = TiltSource::Sensor;
    }
}

void SdlInputBackend::vibrate() {
    // Zero means the rumble started; a pad that can't rumble falls through to the haptic device.
    if (controller_ &&
        SDL_GameControllerRumble(controller_, opt_.rumbleStrength, opt_.rumbleStrength, opt_.rumbleMs) == 0)
        return;
    if (!hapticTried_ && SDL_WasInit(SDL_INIT_HAPTIC) && SDL_NumHaptics() > 0) {
        // Set only once a device exists, so opening is attempted a single time but a device
        // plugged in later still gets its chance.
        hapticTried_ = true;
        haptic_ = SDL_HapticOpen(0);
        // A device without simple rumble is closed again, which leaves later calls with nothing to
        // play.
        if (haptic_ && SDL_HapticRumbleInit(haptic_) != 0) {
            SDL_HapticClose(haptic_);
            haptic_ = nullptr;
        }
    }
    // Scales the 16-bit strength to SDL's 0 to 1 range: 32768 becomes about 0.5.
    if (haptic_) SDL_HapticRumblePlay(haptic_, float(opt_.rumbleStrength) / 65535.f, opt_.rumbleMs);
}

}  // namespace bp
