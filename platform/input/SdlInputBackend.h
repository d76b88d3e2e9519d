// Input from SDL: keyboard, mouse (as touch 0 while the left button is held, plus a
// wheel pinch), fingers, game controllers and the accelerometer; vibration rumbles the
// open pad, or else the device's vibrator when SDL's haptic subsystem is up. The app's window loop
// hands it every SDL event; game code never sees this class, only bp::Input.
//
// Wheel pinch: each frame with wheel motion adds two synthetic touches (ids
// kPinchTouchIdA/B, flagged synthetic, phase Moved) either side of the mouse whose
// spread grows by `wheelPinchPixels` per notch away from the user, so code that measures
// a two-finger pinch from touches sees it; InputState::pinchDelta carries the same value.
#pragma once

#include <string>

#include <array>
#include <bitset>
#include <cstdint>
#include <vector>

#include "input/InputBackend.h"
#include "input/TouchTracker.h"

union SDL_Event;
struct SDL_Window;
struct _SDL_GameController;
struct _SDL_Sensor;
struct _SDL_Haptic;

namespace bp {

struct SdlInputOptions {
    bool mouseAsTouch = true;
    float wheelPinchPixels = 24.f;  // finger spread per wheel notch, pixels
    float pinchHalfSpan = 120.f;    // synthetic fingers start this far either side of the mouse
    bool openControllers = true;    // open game controllers as they are added
    bool openAccelerometer = true;  // open the first accelerometer when the sensor subsystem is up
    uint16_t rumbleStrength = 0xC000;
    uint32_t rumbleMs = 300;
    GamepadMapping mapping;
};

class SdlInputBackend : public InputBackend {
  public:
    explicit SdlInputBackend(SdlInputOptions options = {});
    ~SdlInputBackend() override;
    SdlInputBackend(const SdlInputBackend&) = delete;
    SdlInputBackend& operator=(const SdlInputBackend&) = delete;

    // The window whose events arrive: its size in points and pixels converts mouse and
    // finger coordinates to pixels with the origin bottom-left. Re-read on resize events.
    void attachWindow(SDL_Window* window);
    // For tests and windowless use: drawable size in pixels and window size in points.
    void setScreenSize(Vec2 pixels, Vec2 points);

    // Returns true when the event was input and has been taken in.
    bool handleEvent(const SDL_Event& event);

    void contribute(InputState& frame) override;
    void vibrate() override;

    bool hasAccelerometer() const { return sensor_ != nullptr; }
    bool hasController() const { return controller_ != nullptr; }

  private:
    Vec2 mouseToPixels(float x, float y) const;
    Vec2 fingerToPixels(float x, float y) const;
    void releaseEverything();
    void openController(int deviceIndex);
    void closeController(int32_t instanceId);
    int touchIdFor(int64_t touchDevice, int64_t finger, bool create);

    SdlInputOptions opt_;
    SDL_Window* window_ = nullptr;
    Vec2 pixels_{1920.f, 1080.f}, points_{1920.f, 1080.f};

    std::bitset<kKeyCount> held_, pressed_, released_;
    std::string text_;
    TouchTracker touches_;
    bool mouseDown_ = false;
    int mouseTouchId_ = -1;
    Vec2 mouse_{0.f};
    float wheel_ = 0.f;
    struct Finger {
        int64_t device, finger;
        int id;
    };
    std::vector<Finger> fingers_;

    _SDL_GameController* controller_ = nullptr;
    int32_t controllerId_ = -1;
    bool padEvents_ = false;     // a controller is open, or controller events arrived (tests)
    std::array<int, 6> axes_{};  // SDL axis order: LX, LY, RX, RY, LT, RT
    std::bitset<kGamepadButtonCount> padHeld_, padPressed_, padReleased_;

    // The device's own vibrator (phones), opened on the first vibrate without a pad.
    _SDL_Haptic* haptic_ = nullptr;
    bool hapticTried_ = false;

    _SDL_Sensor* sensor_ = nullptr;
    int32_t sensorId_ = -1;
    bool haveSensorReading_ = false;
    Vec3 sensorG_{0.f};  // device axes, g, sign as the game expects (gravity direction)
};

}  // namespace bp
