// Synthetic SDL events and a headless world reading them through SdlInputBackend
// (no window, no SDL_Init): what the window loop would hand the backend.
#pragma once

#include <SDL.h>

#include "TestWorld.h"
#include "input/InputSystem.h"
#include "input/ScriptedInput.h"
#include "input/SdlInputBackend.h"

namespace bp::test {

// The event is zeroed and only the scancode filled in. The keycode stays 0, so a backend has to
// map keys by physical position for these events to work.
inline SDL_Event keyEvent(SDL_Scancode sc, bool down, bool repeat = false) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.scancode = sc;
    e.key.repeat = repeat ? 1 : 0;
    return e;
}
// Value is narrowed to 16 bits: keep it within -32768 to 32767, since 40000 would arrive as
// -25536.
inline SDL_Event axisEvent(SDL_GameControllerAxis axis, int value) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.axis = Uint8(axis);
    e.caxis.value = Sint16(value);
    return e;
}
inline SDL_Event padButton(SDL_GameControllerButton b, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
    e.cbutton.button = Uint8(b);
    return e;
}
// Takes m/s², as SDL sensors report it, so one g is SDL_STANDARD_GRAVITY and not 1.
inline SDL_Event sensorEvent(float x, float y, float z) {
    SDL_Event e{};
    e.type = SDL_SENSORUPDATE;
    e.sensor.which = 7;
    e.sensor.data[0] = x, e.sensor.data[1] = y, e.sensor.data[2] = z;
    return e;
}
// Mouse positions are in window points, y down.
inline SDL_Event mouseButton(bool down, int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = SDL_BUTTON_LEFT;
    // SDL_TOUCH_MOUSEID here marks a mouse event that SDL made from a finger.
    e.button.which = which;
    e.button.x = x, e.button.y = y;
    return e;
}
inline SDL_Event mouseMotion(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x, e.motion.y = y;
    return e;
}
inline SDL_Event wheelEvent(float notches) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    // The whole-number field drops fractions: half a notch gives y = 0 and preciseY = 0.5.
    e.wheel.y = int(notches);
    e.wheel.preciseY = notches;
    return e;
}
// Finger positions are fractions of the window, y down.
inline SDL_Event fingerEvent(Uint32 type, SDL_FingerID finger, float x, float y) {
    SDL_Event e{};
    e.type = type;
    // One touch device for all fingers, so only the finger id tells them apart.
    e.tfinger.touchId = 1;
    e.tfinger.fingerId = finger;
    e.tfinger.x = x, e.tfinger.y = y;
    return e;
}
inline SDL_Event windowEvent(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    return e;
}

// Keeps the backend from opening real devices, which would need SDL_Init and would let attached
// hardware affect the results.
inline SdlInputOptions windowless() {
    SdlInputOptions o;
    o.openControllers = false;
    o.openAccelerometer = false;
    return o;
}

// A 960x540-point window drawn at 1920x1080 pixels (a 2x high-DPI screen).
struct SdlWorld {
    // Declared first because the input system is built on its world, and so also destroyed last.
    TestWorld w;
    InputSystem system{w.world};
    SdlInputBackend sdl{windowless()};
    ScriptedInput scripted;

    SdlWorld() {
        sdl.setScreenSize({1920.f, 1080.f}, {960.f, 540.f});
        // The order matters: the SDL pad comes before the scripted one when both are connected.
        system.addBackend(&sdl);
        system.addBackend(&scripted);
    }
    // Both backends are declared after the system and die before it, so they must be taken out
    // while it can still be told.
    ~SdlWorld() {
        system.removeBackend(&scripted);
        system.removeBackend(&sdl);
    }
    // Only feeds the backend. Nothing changes in in() until frame() runs.
    void send(std::initializer_list<SDL_Event> events) {
        for (const SDL_Event& e : events) sdl.handleEvent(e);
    }
    void frame() { w.frames(1); }
    const Input& in() { return system.input(); }
};

}  // namespace bp::test
